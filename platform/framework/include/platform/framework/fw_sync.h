// `CCriticalSection`: a re-entrant lock (the thread that holds it may take it
// again and leaves it once per entry), and `CSingleLock` to hold one for a
// scope.
#pragma once

#include "platform/critical_section.h"
#include "platform/win_types.h"

namespace plat::fw {

class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    BOOL Lock() {
        section_.Enter();
        return TRUE;
    }
    BOOL Unlock() {
        section_.Leave();
        return TRUE;
    }
    plat::CriticalSection& Section() { return section_; }

private:
    plat::CriticalSection section_;
};

class CSingleLock {
public:
    explicit CSingleLock(CCriticalSection* section, BOOL lockNow = FALSE) : section_(section) {
        if (lockNow) {
            Lock();
        }
    }
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    BOOL Lock() {
        if (!locked_ && section_ != nullptr) {
            section_->Lock();
            locked_ = true;
        }
        return TRUE;
    }
    BOOL Unlock() {
        if (locked_) {
            section_->Unlock();
            locked_ = false;
        }
        return TRUE;
    }
    BOOL IsLocked() const { return locked_; }

private:
    CCriticalSection* section_;
    bool locked_ = false;
};

}  // namespace plat::fw
