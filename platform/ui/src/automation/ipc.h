// Messages between processes: each message-loop thread that owns a
// top-level window serves a Unix socket ("s-<pid>-<thread>" in the window
// directory's folder). Requests and answers are single packets
// (SOCK_SEQPACKET) of plain values; copy-data bytes travel explicitly. The
// peer's user is checked on every connection.
#pragma once

#include <poll.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "directory.h"
#include "platform/ui/types.h"

namespace plat::ui::detail {

// Largest copy-data payload carried to another process.
inline constexpr uint32_t kMaxCopyDataBytes = 128 * 1024;

enum class RequestKind : uint32_t {
    Post = 1,
    Send = 2,
    Command = 3,     // a window operation (show, foreground, position ...)
    Automation = 4,  // an automation call on the whole process
};

enum class WindowCommand : uint32_t {
    Show = 1,        // wParam = show command; answer: was visible
    Foreground = 2,  // answer: done
    BringToTop = 3,
    SetPos = 4,  // payload: WindowPos
};

struct Request {
    RequestKind kind = RequestKind::Post;
    uint32_t serial = 0;
    Hwnd hwnd;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    std::string payload;
};

struct Reply {
    uint32_t serial = 0;
    uint32_t status = 0;  // 0 ok, else an error value of types.h
    int64_t result = 0;
    std::string payload;
};

std::string EncodeRequest(const Request& r);
std::optional<Request> DecodeRequest(const std::string& bytes);
std::string EncodeReply(const Reply& r);
std::optional<Reply> DecodeReply(const std::string& bytes);

// The socket one loop thread serves.
class IpcServer {
public:
    // Binds the thread's socket; nullptr when it cannot.
    static std::shared_ptr<IpcServer> Create(uint32_t threadId);
    ~IpcServer();

    const std::string& name() const { return name_; }
    // Descriptors to watch while the thread waits.
    void AddPollFds(std::vector<pollfd>& fds) const;
    // Accepts connections and serves the requests that are readable (on the
    // calling thread, which owns the server). True when anything was done.
    bool Serve();

private:
    IpcServer() = default;
    struct Connection;
    void Handle(const std::shared_ptr<Connection>& c, const Request& request);

    int listenFd_ = -1;
    std::string path_;
    std::string name_;
    std::vector<std::shared_ptr<Connection>> connections_;
};

// Client side, from any thread. `entry` names the window's owner thread.
// Waits (serving the caller's own sent messages) at most `timeoutMs` on the
// platform clock for the answer; nullopt on time-out or a broken peer, with
// the last error set.
std::optional<Reply> CallRemote(const std::string& socketName, Request request, uint32_t timeoutMs,
                                bool waitForReply = true);

// Serves a window command of another process (show.cpp).
LResult ServeWindowCommand(const Request& request);

// Serves an automation request on this process (automation.cpp).
Reply ServeAutomation(const Request& request);

}  // namespace plat::ui::detail
