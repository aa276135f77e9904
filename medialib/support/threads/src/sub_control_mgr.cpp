/*
 * Gives the manager defaulted construction and destruction and empty hook bodies; destroying the
 * map frees its entries but never deletes the sub-controls they point to.
 */
#include "mls/threads/sub_control_mgr.h"

CSubControlMgr::CSubControlMgr() = default;

CSubControlMgr::~CSubControlMgr() = default;

void CSubControlMgr::FirstHook(uintptr_t, uintptr_t, uintptr_t, uintptr_t) {}

void CSubControlMgr::SecondHook(uintptr_t, uintptr_t) {}

void CSubControlMgr::ThirdHook(uintptr_t) {}

void CSubControlMgr::FourthHook(uintptr_t) {}
