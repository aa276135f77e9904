// The media library's three small locks.
//
// CCritSection is a recursive lock that also counts the threads holding it
// or waiting for it; CCritSectionLock is its scoped guard, which does
// nothing when given no section. SkinControl::CAutoLock is the scoped guard
// over a plain critical section that the thread pool and the skin cache use;
// it can be left before the end of its scope.
//
// Taking a lock is never a kill point (platform/kill_point.h), so these
// guards release their locks while a killed thread unwinds.
#pragma once

#include <cstdint>

#include "platform/critical_section.h"

class CCritSection {
public:
    CCritSection() = default;
    CCritSection(const CCritSection&) = delete;
    CCritSection& operator=(const CCritSection&) = delete;

    void Lock() { m_Section.Enter(); }
    void Unlock() { m_Section.Leave(); }

    // Threads that hold the lock or wait for it at this moment.
    int32_t GetHolders() const { return m_Section.Contenders(); }

private:
    // The section keeps the holder count itself, in the word its own
    // uncontended path already touches.
    plat::CriticalSection m_Section;
};

class CCritSectionLock {
public:
    explicit CCritSectionLock(CCritSection* section) : m_pSection(section) {
        if (m_pSection != nullptr) {
            m_pSection->Lock();
        }
    }
    ~CCritSectionLock() {
        if (m_pSection != nullptr) {
            m_pSection->Unlock();
        }
    }
    CCritSectionLock(const CCritSectionLock&) = delete;
    CCritSectionLock& operator=(const CCritSectionLock&) = delete;

private:
    CCritSection* m_pSection;
};

namespace SkinControl {

// The platform's scoped holder of a section, under the skin library's name.
class CAutoLock : public plat::CriticalSectionLock {
public:
    using plat::CriticalSectionLock::CriticalSectionLock;
};

}  // namespace SkinControl
