// One HTTP request, in the role the system's internet library had: the
// media library's play statistics are fire-and-forget POSTs through it, and
// its music catalogue comes by GET.
//
// The request goes out as the options say and nothing more is made up: the
// target is sent in the request line exactly as given, the header lines
// verbatim (a tab stays a tab), no proxy is used and the answer's body is
// dropped. The transfer adds only what every request needs: the Host line,
// Content-Length and, for a header the caller does not give, the defaults
// Accept "*/*" and a form Content-Type on a POST.
//
// The call blocks its thread and is a kill point (kill_point.h): a thread
// that is terminated or suspended while it waits here leaves the transfer at
// once (the connection is closed) and unwinds from the call.
//
// Safe from any thread; each call has its own connection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat::http {

enum class Method {
    Post,  // with an empty body (Content-Length: 0)
    Get,   // the answer's body is kept (RequestResult::body)
};

struct RequestOptions {
    Method method = Method::Post;
    // Host name or address, without scheme, port or path.
    std::string host;
    // 0 sends to DefaultPort().
    uint16_t port = 0;
    // Path and query as they go into the request line; empty sends "/".
    std::string target;
    // Header lines, each without its line end, sent as they stand.
    std::vector<std::string> headerLines;
    // The User-Agent value when headerLines carry no such line; empty: none.
    std::string agent;
    // Longest wait for the connection.
    uint32_t connectTimeoutMs = 60000;
    // The transfer is abandoned after this long without a byte coming or
    // going (counted in whole seconds, at least one).
    uint32_t stallTimeoutMs = 30000;
    // GET: the most body bytes kept. A longer answer (or one whose
    // Content-Length says so) ends the transfer with TooLarge.
    size_t maxBodyBytes = 64u << 20;
    // Asked every 50 ms while the transfer runs when set: true abandons it
    // (Cancelled), for a worker whose owner asks it to stop.
    std::function<bool()> cancel;
};

enum class RequestError {
    None,
    // Refused before anything was sent: no host, a host the transfer cannot
    // take, or a control character (below 0x20, or 0x7F) in the host or the
    // target, or one other than a tab in a header line: it could add lines
    // to the request.
    BadRequest,
    Connect,    // the host was not found or refused the connection
    Timeout,    // no connection in time, or the transfer stalled
    Transfer,   // any other failure of the exchange, a short body among them
    TooLarge,   // GET: the body would pass maxBodyBytes
    Cancelled,  // the cancel hook asked to stop
};

struct RequestResult {
    RequestError error = RequestError::None;
    // Status of the answer; 0 when none came.
    int status = 0;
    // GET: the answer's Content-Length, -1 when it gave none (chunked or
    // ended by the close).
    int64_t contentLength = -1;
    // GET: the body as it arrived (complete only when error is None).
    std::string body;
    explicit operator bool() const { return error == RequestError::None; }
};

// Sends the request and reads the answer to its end (keeping a GET's body).
RequestResult SendRequest(const RequestOptions& options);

// The port of requests that name none: SetDefaultPortOverride()'s, else the
// environment variable VXT_HTTP_PORT (tests aim requests at a stand-in on
// loopback this way), else 80.
uint16_t DefaultPort();
// 0 removes the override.
void SetDefaultPortOverride(uint16_t port);

}  // namespace plat::http
