// Registers each listed component library by calling its DllRegisterServer.
#pragma once

#include <cstdint>
#include <vector>

#include "updater/action_base.h"

// Loads the library (local-charset path), calls its DllRegisterServer and
// frees it: 0 registered, 1 the library did not load, 2 it has no
// DllRegisterServer.
int32_t RegisterServer(const CTextString& path);

class CActionRegCom : public CActionBase {
public:
    // Library paths in UTF-8 with macros expanded.
    explicit CActionRegCom(std::vector<CTextString> paths);
    ~CActionRegCom() override;

    const std::vector<CTextString>& GetPaths() const { return m_paths; }

protected:
    void Process() override;

private:
    std::vector<CTextString> m_paths;
};
