// A recursive lock: the thread that holds it may enter it again, and leaves
// it once per entry. Entering is never a kill point (kill_point.h), so
// destructors may take it while a killed thread unwinds.
//
// The section also counts the threads that hold it or wait for it, at no
// cost on the uncontended path.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace plat {

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() {
        const uintptr_t self = Self();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++recursion_;
            return;
        }
        if (!mutex_.try_lock()) {
            waiting_.fetch_add(1, std::memory_order_relaxed);
            mutex_.lock();
            waiting_.fetch_sub(1, std::memory_order_relaxed);
        }
        owner_.store(self, std::memory_order_relaxed);
        recursion_ = 1;
    }

    bool TryEnter() {
        const uintptr_t self = Self();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++recursion_;
            return true;
        }
        if (!mutex_.try_lock()) {
            return false;
        }
        owner_.store(self, std::memory_order_relaxed);
        recursion_ = 1;
        return true;
    }

    // Only the holder may leave.
    void Leave() {
        if (--recursion_ > 0) {
            return;
        }
        owner_.store(0, std::memory_order_relaxed);
        mutex_.unlock();
    }

    // Threads that hold the section or wait to enter it, at this moment.
    int32_t Contenders() const {
        const int32_t holder = owner_.load(std::memory_order_relaxed) != 0 ? 1 : 0;
        return holder + waiting_.load(std::memory_order_relaxed);
    }

    // True when the calling thread holds the section.
    bool IsHeldByCaller() const { return owner_.load(std::memory_order_relaxed) == Self(); }

private:
    static uintptr_t Self() { return static_cast<uintptr_t>(pthread_self()); }

    std::mutex mutex_;
    std::atomic<uintptr_t> owner_{0};
    uint32_t recursion_ = 0;  // the holder's entries; only the holder touches it
    std::atomic<int32_t> waiting_{0};
};

// Holds a section for a scope: entered when made, left when it goes or at
// Unlock(), whichever comes first. A null section is held by nobody and
// guards nothing (IsHeld() answers false).
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection* section) : section_(section) {
        if (section_ != nullptr) {
            section_->Enter();
        }
    }
    ~CriticalSectionLock() { Unlock(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

    bool IsHeld() const { return section_ != nullptr; }
    // Leaves the section now; a second call and the destructor do nothing.
    void Unlock() {
        if (section_ != nullptr) {
            section_->Leave();
            section_ = nullptr;
        }
    }

private:
    CriticalSection* section_;
};

}  // namespace plat
