// CSubControlMgr: a map of named sub-controls with four hooks that do
// nothing; a derived manager gives the hooks a meaning. The map does not own
// the sub-controls.
//
// Like the class it stands for, it has no virtual destructor: a derived
// manager is destroyed through its own type.
#pragma once

#include <cstdint>
#include <map>

#include "platform/codepage.h"

// Sub-controls are known only by pointer here.
class CSubControl;

class CSubControlMgr {
public:
    CSubControlMgr();
    ~CSubControlMgr();
    CSubControlMgr(const CSubControlMgr&) = delete;
    CSubControlMgr& operator=(const CSubControlMgr&) = delete;

    // The hooks, named by their place; each does nothing here.
    virtual void FirstHook(uintptr_t first, uintptr_t second, uintptr_t third, uintptr_t fourth);
    virtual void SecondHook(uintptr_t first, uintptr_t second);
    virtual void ThirdHook(uintptr_t argument);
    virtual void FourthHook(uintptr_t argument);

    std::map<plat::WString, CSubControl*> m_mapSubControls;
};
