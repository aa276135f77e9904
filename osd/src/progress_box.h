// CWindowProgressBox: a title, a message, a progress bar and a minimise
// button that minimises the main window with every box.
#pragma once

#include "osd_window.h"

namespace osd {

class CWindowProgressBox : public COSDWindow {
public:
    explicit CWindowProgressBox(const Options& options);

    void OnClick() override;
    void SetProgress(int percent) override;
    int GetCheck() override { return -1; }

protected:
    void BuildControls() override;
    void OnMouseMove(int x, int y) override;

private:
    int percent_ = 0;
};

}  // namespace osd
