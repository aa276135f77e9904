// One thread polls the listening socket, a wake pipe and every connection.
#include "capture_server/capture_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace standin {
namespace {

// Caps the bytes buffered per connection and the Content-Length honoured. A connection that
// reaches the cap without a whole request is closed unanswered and unrecorded.
constexpr size_t kMaxRequestBytes = 64 * 1024;
// The 2-byte body matches its Content-Length, and Connection: close matches the close that follows
// every answer.
constexpr char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";

struct Connection {
    std::string received;
    // Bytes collected until a whole request is there.
    bool captured = false;  // its request is recorded; only a stall keeps it
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The Content-Length of a head; 0 without one.
size_t ContentLength(const std::string& head) {
    const std::string lower = Lower(head);
    // The header is matched only after a CRLF, so the request line cannot match. Lower makes the
    // search blind to case.
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) {
        return 0;
    }
    // 17 is the length of the CRLF plus "content-length:".
    size_t i = at + 17;
    while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t')) {
        ++i;
    }
    size_t value = 0;
    // Digits stop at the first non-digit or once the value reaches the cap. "70000" stops at 70000
    // and is clamped to 65536; a missing or non-numeric value gives 0.
    while (i < lower.size() && std::isdigit(static_cast<unsigned char>(lower[i])) &&
           value < kMaxRequestBytes) {
        value = value * 10 + static_cast<size_t>(lower[i] - '0');
        ++i;
    }
    return std::min(value, kMaxRequestBytes);
}

// The request at the start of `bytes` once all of it is there.
std::optional<CapturedRequest> TakeRequest(const std::string& bytes) {
    const size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) {
        return std::nullopt;
    }
    CapturedRequest request;
    // end + 4 keeps the blank line in head. Bytes past head plus body are not part of this request
    // and are not kept for another one.
    request.head = bytes.substr(0, end + 4);
    const size_t length = ContentLength(request.head);
    if (bytes.size() < request.head.size() + length) {
        return std::nullopt;
    }
    request.body = bytes.substr(request.head.size(), length);
    return request;
}

// The request line's target ("GET /x HTTP/1.1" gives "/x").
std::string TargetOf(const std::string& head) {
    const size_t first = head.find(' ');
    if (first == std::string::npos) {
        return {};
    }
    // A head with no space gives an empty target.
    const size_t second = head.find_first_of(" \r", first + 1);
    return head.substr(first + 1,
                       second == std::string::npos ? std::string::npos : second - first - 1);
}

// Sends every byte on a non-blocking socket, waiting up to 100 ms for room on EAGAIN or EINTR. Any
// other error or a zero return gives up silently; MSG_NOSIGNAL keeps a closed peer from raising
// SIGPIPE.
void SendBytes(int fd, const char* bytes, size_t size) {
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd out{fd, POLLOUT, 0};
            poll(&out, 1, 100);
        } else {
            return;
        }
    }
}

void SendAnswer(int fd) {
    SendBytes(fd, kAnswer, sizeof(kAnswer) - 1);
}

}  // namespace

// The fields above mutex are set by Start before the thread runs and cleared by Stop after the
// join. The fields from mutex down are shared with callers and guarded by it.
struct CaptureServer::State {
    int listenFd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    uint16_t port = 0;
    std::thread thread;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    CaptureReply reply = CaptureReply::Answer;
    bool releaseStalls = false;
    bool stopping = false;
    std::vector<CapturedRequest> requests;
    std::map<std::string, std::string> rawReplies;
    size_t stalled = 0;
    size_t connections = 0;

    // One byte on the pipe makes it readable, which ends the serving thread's poll; a write that
    // fails on a full pipe still leaves it readable.
    void Wake() {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(wakeWrite, &byte, 1);
    }

    // The poll list is rebuilt every round: the listening socket, the wake pipe, then each open
    // connection. fds[0] and fds[1] are therefore fixed, and connections start at index 2.
    void Serve() {
        std::map<int, Connection> open;
        while (true) {
            std::vector<pollfd> fds{{listenFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
            for (const auto& [fd, connection] : open) {
                fds.push_back({fd, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
                break;
            }
            // The pipe is drained whole, so several wakes cost one round.
            if (fds[1].revents != 0) {
                char drain[64];
                while (read(wakeRead, drain, sizeof(drain)) > 0) {
                }
            }
            std::unique_lock<std::mutex> lock(mutex);
            // On stop, the open connections, stalled ones included, are closed unanswered after
            // the loop.
            if (stopping) {
                break;
            }
            if (releaseStalls) {
                releaseStalls = false;
                for (auto it = open.begin(); it != open.end();) {
                    // Only stalled connections are marked captured, since Answer and Close
                    // connections are closed as soon as their request is handled.
                    if (it->second.captured) {
                        SendAnswer(it->first);
                        close(it->first);
                        --stalled;
                        it = open.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            lock.unlock();
            // Accepts until accept4 fails on the non-blocking socket. Each connection is counted
            // even if it never sends a byte.
            if (fds[0].revents & POLLIN) {
                while (true) {
                    const int fd =
                        accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (fd < 0) {
                        break;
                    }
                    open.emplace(fd, Connection{});
                    std::lock_guard<std::mutex> count(mutex);
                    ++connections;
                }
            }
            // Connections accepted this round are not in fds yet and are read next round. ReadFrom
            // looks each fd up in open, so one closed by the release above is skipped.
            for (size_t i = 2; i < fds.size(); ++i) {
                if (fds[i].revents != 0) {
                    ReadFrom(fds[i].fd, open);
                }
            }
        }
        for (const auto& [fd, connection] : open) {
            close(fd);
        }
    }

    void ReadFrom(int fd, std::map<int, Connection>& open) {
        auto it = open.find(fd);
        if (it == open.end()) {
            return;
        }
        Connection& connection = it->second;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        // End of stream or a hard error closes the connection and takes a stalled one off the
        // count. EAGAIN and EINTR only wait for the next poll.
        if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
            std::lock_guard<std::mutex> lock(mutex);
            stalled -= connection.captured ? 1 : 0;
            close(fd);
            open.erase(it);
            return;
        }
        if (n <= 0 || connection.captured) {
            return;  // a stalled peer's further bytes are not a new request
        }
        connection.received.append(buffer, static_cast<size_t>(n));
        std::optional<CapturedRequest> request = TakeRequest(connection.received);
        // An incomplete request waits for more bytes until kMaxRequestBytes. Past that, request is
        // empty, so how becomes Close below and nothing is recorded.
        if (!request && connection.received.size() < kMaxRequestBytes) {
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        std::optional<std::string> raw;
        // A raw reply for the target wins over SetReply; the request is recorded either way.
        if (request) {
            if (const auto found = rawReplies.find(TargetOf(request->head));
                found != rawReplies.end()) {
                raw = found->second;
            }
            requests.push_back(std::move(*request));
        }
        if (raw) {
            // Waiters are woken before any byte is sent, so WaitForRequests may return while the
            // answer is still going out.
            changed.notify_all();
            lock.unlock();
            SendBytes(fd, raw->data(), raw->size());
            close(fd);
            open.erase(it);
            return;
        }
        // With reply Stall, the connection is marked captured and kept open with no answer. Answer
        // sends kAnswer and then closes; Close closes at once.
        const CaptureReply how = request ? reply : CaptureReply::Close;
        if (how == CaptureReply::Stall) {
            connection.captured = true;
            ++stalled;
        }
        changed.notify_all();
        lock.unlock();
        if (how == CaptureReply::Answer) {
            SendAnswer(fd);
        }
        if (how != CaptureReply::Stall) {
            close(fd);
            open.erase(it);
        }
    }
};

CaptureServer::CaptureServer() : state_(std::make_unique<State>()) {}

CaptureServer::~CaptureServer() {
    Stop();
}

// The pipe is made first. A zeroed port makes the kernel pick a free one, read back with
// getsockname. On failure no thread runs, and Stop closes whatever was opened.
bool CaptureServer::Start() {
    State& s = *state_;
    int pipeFds[2];
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        return false;
    }
    s.wakeRead = pipeFds[0];
    s.wakeWrite = pipeFds[1];
    s.listenFd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (s.listenFd < 0 ||
        bind(s.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(s.listenFd, 512) != 0 ||
        getsockname(s.listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    s.port = ntohs(address.sin_port);
    // The thread holds State by reference; the destructor calls Stop, which joins it before state_
    // goes.
    s.thread = std::thread([&s] { s.Serve(); });
    return true;
}

void CaptureServer::SetRawReply(const std::string& target, std::string bytes) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->rawReplies[target] = std::move(bytes);
}

// Joins only a running thread, then closes each descriptor once and sets it to -1. A second Stop,
// or one after a failed Start, does nothing more.
void CaptureServer::Stop() {
    State& s = *state_;
    if (s.thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.stopping = true;
        }
        s.Wake();
        s.thread.join();
    }
    for (int* fd : {&s.listenFd, &s.wakeRead, &s.wakeWrite}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

uint16_t ClosedLoopbackPort() {
    // Bound for a moment and released: the kernel does not hand the port out
    // again soon.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // Stays 0 when the socket or bind fails.
    uint16_t port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        close(fd);
    }
    return port;
}

uint16_t CaptureServer::Port() const {
    return state_->port;
}

void CaptureServer::SetReply(CaptureReply reply) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->reply = reply;
}

// The serving thread answers the stalls after the wake, so StalledCount may still be non-zero just
// after this returns.
void CaptureServer::ReleaseStalls() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->releaseStalls = true;
    }
    state_->Wake();
}

std::vector<CapturedRequest> CaptureServer::Requests() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Hands back a copy taken under the lock.
    return state_->requests;
}

bool CaptureServer::WaitForRequests(size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    // Returns false if fewer than count requests were recorded within limit, and true at once if
    // they already were.
    return state_->changed.wait_for(lock, limit, [&] { return state_->requests.size() >= count; });
}

size_t CaptureServer::StalledCount() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->stalled;
}

size_t CaptureServer::ConnectionCount() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->connections;
}

}  // namespace standin
