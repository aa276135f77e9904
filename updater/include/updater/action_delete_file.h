// Deletes listed files and empty folders; a path that cannot be deleted is
// skipped.
#pragma once

#include <vector>

#include "updater/action_base.h"

class CActionDeleteFile : public CActionBase {
public:
    // Paths in UTF-8 with macros expanded.
    explicit CActionDeleteFile(std::vector<CTextString> paths);
    ~CActionDeleteFile() override;

    const std::vector<CTextString>& GetPaths() const { return m_paths; }

protected:
    void Process() override;

private:
    std::vector<CTextString> m_paths;
};
