// Stand-in for the play-statistics server in tests and benchmarks: a raw
// TCP server on 127.0.0.1 (ephemeral port) that keeps every request's bytes
// exactly as they arrived. HTTP server libraries parse header lines and
// normalise their blanks; this one only finds the end of the head and reads
// Content-Length bytes of body, so tests can check a request byte for byte.
//
// What it does with each request is set beforehand: answer "200 OK" and
// close, close without an answer, or stall (hold the connection without a
// word) until ReleaseStalls() or Stop(); or, for a given target, send
// prepared bytes and close.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace standin {

enum class CaptureReply {
    Answer,  // "HTTP/1.1 200 OK" with a short body, then close
    Close,   // close at once, no answer
    Stall,   // hold the connection until released
};

struct CapturedRequest {
    // Request line and header lines through the blank line that ends them.
    std::string head;
    // The Content-Length bytes after the head (none without that header).
    std::string body;
};

class CaptureServer {
public:
    CaptureServer();
    ~CaptureServer();
    CaptureServer(const CaptureServer&) = delete;
    CaptureServer& operator=(const CaptureServer&) = delete;

    // Binds 127.0.0.1 on a free port and serves on a thread of its own.
    bool Start();
    // Closes every connection and the port, and ends the thread.
    void Stop();
    uint16_t Port() const;

    // How requests from now on are answered (Answer at the start).
    void SetReply(CaptureReply reply);
    // Requests for `target` (the request line's path and query) are answered
    // with exactly these bytes, then the connection is closed, whatever
    // SetReply says: any status, body, framing or a cut answer.
    void SetRawReply(const std::string& target, std::string bytes);

    // Answers every stalled request and closes its connection.
    void ReleaseStalls();

    std::vector<CapturedRequest> Requests() const;
    // Waits (real time) until `count` requests have come.
    bool WaitForRequests(size_t count, std::chrono::milliseconds limit) const;
    size_t StalledCount() const;
    // Connections accepted so far, whether a request came on them or not.
    size_t ConnectionCount() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A port on 127.0.0.1 that nobody listens on (a request there is refused).
uint16_t ClosedLoopbackPort();

}  // namespace standin
