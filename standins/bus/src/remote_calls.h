// Calls to modules of the user's other processes: a connection per call in
// flight, kept for the next call to the same socket. A connection whose
// peer runs as another user is refused.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bus_wire.h"

class RemoteCalls {
public:
    using EventSink = std::function<void(const std::string& line)>;

    explicit RemoteCalls(EventSink event) : m_event(std::move(event)) {}
    ~RemoteCalls();
    RemoteCalls(const RemoteCalls&) = delete;
    RemoteCalls& operator=(const RemoteCalls&) = delete;

    // Writes `request` to the process serving `socketPath` and reads its
    // answer; false when the peer cannot be reached or refused.
    bool Call(const std::string& socketPath, const Frame& request, const void* block,
              uint32_t blockSize, Frame* answer);

private:
    int Connect(const std::string& socketPath);

    EventSink m_event;
    std::mutex m_mutex;
    std::map<std::string, std::vector<int>> m_idle;
};
