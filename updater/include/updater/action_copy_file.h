// Copies listed files or whole folders to listed destinations.
#pragma once

#include <vector>

#include "updater/action_base.h"

class CActionCopyFile : public CActionBase {
public:
    // Each pair is (source, destination), UTF-8 with macros expanded.
    explicit CActionCopyFile(std::vector<FilePair> files);
    ~CActionCopyFile() override;

    const std::vector<FilePair>& GetFiles() const { return m_files; }

protected:
    void Process() override;

private:
    std::vector<FilePair> m_files;
};
