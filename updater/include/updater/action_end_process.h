// Ends every running process of each listed executable name.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "updater/action_base.h"

class CActionEndProcess : public CActionBase {
public:
    // Executable names (UTF-8) as the descriptor wrote them.
    explicit CActionEndProcess(std::vector<CTextString> names);
    ~CActionEndProcess() override;

    const std::vector<CTextString>& GetNames() const { return m_names; }

    // Ends the processes of one name (local charset), one per attempt, 1 s
    // apart, at most 100 attempts; always 0.
    int32_t KillByName(const CTextString& name);

protected:
    void Process() override;

private:
    std::vector<CTextString> m_names;
    std::atomic<int32_t> m_killCount{0};
};
