// Starts each listed program without waiting for it.
#pragma once

#include <vector>

#include "updater/action_base.h"

class CActionRunProgram : public CActionBase {
public:
    // Command lines in UTF-8 with macros expanded: a program path, then its
    // arguments, if any.
    explicit CActionRunProgram(std::vector<CTextString> paths);
    ~CActionRunProgram() override;

    const std::vector<CTextString>& GetPaths() const { return m_paths; }

protected:
    void Process() override;

private:
    std::vector<CTextString> m_paths;
};
