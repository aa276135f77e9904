// The tuning library's lock and its scoped guard. Each filter and the pipe
// output have one; when two are held, the filter's comes first.
#pragma once

#include <mutex>

namespace Utils {

class Mutex {
public:
    Mutex() = default;
    virtual ~Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

// Holds a Mutex from construction to destruction.
class Guard {
public:
    explicit Guard(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    virtual ~Guard() { m_mutex.Unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    Mutex& m_mutex;
};

}  // namespace Utils
