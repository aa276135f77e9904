// Named pipes over Unix stream sockets. A server holds an flock on its
// name's lock file for as long as it lives, so "is the name held" never
// depends on a socket file that a crashed server may have left: whoever
// takes the lock owns the name and replaces the socket file. It also holds
// an open-file-description write lock on that file, which a client can test
// without taking it: that tells "busy" (a live server that does not listen
// right now) from "no server".
#include "platform/named_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/local_socket.h"

namespace plat {
namespace {

constexpr size_t kMaxNameLength = 256;
constexpr uint32_t kConnectRetryMs = 5;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// "\\.\pipe\" in any case and with either separator; the rest is the name.
std::optional<std::string_view> NamePart(std::string_view pipeName) {
    constexpr std::string_view kPipe = "pipe";
    if (pipeName.size() < 9 || !IsSeparator(pipeName[0]) || !IsSeparator(pipeName[1]) ||
        pipeName[2] != '.' || !IsSeparator(pipeName[3]) || !IsSeparator(pipeName[8])) {
        return std::nullopt;
    }
    for (size_t i = 0; i < kPipe.size(); ++i) {
        if ((pipeName[4 + i] | 0x20) != kPipe[i]) {
            return std::nullopt;
        }
    }
    const std::string_view name = pipeName.substr(9);
    if (name.empty() || name.size() > kMaxNameLength) {
        return std::nullopt;
    }
    return name;
}

// The name as one file-name word: lower case (names ignore case), and every
// byte but letters, digits, "-", "_" and "." written as %XX.
std::string FileWord(std::string_view name) {
    static const char kHex[] = "0123456789abcdef";
    std::string word;
    for (char raw : AnsiToUtf8(name)) {
        const auto c = static_cast<unsigned char>(raw >= 'A' && raw <= 'Z' ? raw | 0x20 : raw);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.') {
            word += static_cast<char>(c);
        } else {
            word += '%';
            word += kHex[c >> 4];
            word += kHex[c & 0x0F];
        }
    }
    return word;
}

// FNV-1a: a short stand-in for a word too long for a socket address.
std::string ShortWord(const std::string& word) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : word) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    char text[20];
    std::snprintf(text, sizeof text, "#%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Socket file "pipe.s.<word>" and lock file "pipe.l.<word>" of a name.
struct PipeFiles {
    std::string socket;
    std::string lock;
};

std::optional<PipeFiles> FilesOf(std::string_view pipeName) {
    const std::optional<std::string_view> name = NamePart(pipeName);
    if (!name) {
        return std::nullopt;
    }
    const std::string folder = NativeRuntimeFolder() + "/";
    std::string word = FileWord(*name);
    if (folder.size() + 7 + word.size() >= sizeof(sockaddr_un::sun_path)) {
        word = ShortWord(word);
    }
    return PipeFiles{folder + "pipe.s." + word, folder + "pipe.l." + word};
}

PipeStatus FromErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return PipeStatus::AccessDenied;
        case EPIPE:
        case ECONNRESET:
            return PipeStatus::Closed;
        default:
            return PipeStatus::Failed;
    }
}

void CloseFd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Waits until `fd` is ready for `events`, or the wake descriptor (when not
// negative) fires.
PipeStatus WaitReady(int fd, short events, int wakeFd) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        const int n = poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return PipeStatus::Failed;
        }
        if (fds[1].revents != 0) {
            return PipeStatus::Closed;
        }
        if (fds[0].revents != 0) {
            return PipeStatus::Ok;
        }
    }
}

// One connected end: what the server's client and the client share.
struct Connection {
    int fd = -1;
    bool peerGone = false;

    PipeStatus Read(void* buffer, size_t size, size_t* bytesRead, int wakeFd) {
        *bytesRead = 0;
        if (fd < 0) {
            return PipeStatus::NotConnected;
        }
        if (size == 0) {
            return PipeStatus::Ok;
        }
        // Bytes are usually there already; the wait comes only when not.
        for (;;) {
            const ssize_t n = recv(fd, buffer, size, MSG_DONTWAIT);
            if (n > 0) {
                *bytesRead = static_cast<size_t>(n);
                return PipeStatus::Ok;
            }
            if (n == 0) {
                peerGone = true;
                return PipeStatus::Ok;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (const PipeStatus ready = WaitReady(fd, POLLIN, wakeFd);
                    ready != PipeStatus::Ok) {
                    return ready;
                }
                continue;
            }
            if (errno == ECONNRESET) {
                peerGone = true;
                return PipeStatus::Ok;
            }
            return FromErrno(errno);
        }
    }

    PipeStatus Write(const void* data, size_t size, int wakeFd) {
        if (fd < 0) {
            return PipeStatus::NotConnected;
        }
        const char* bytes = static_cast<const char*>(data);
        size_t done = 0;
        while (done < size) {
            const ssize_t n = send(fd, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (const PipeStatus ready = WaitReady(fd, POLLOUT, wakeFd);
                    ready != PipeStatus::Ok) {
                    return ready;
                }
                continue;
            }
            return FromErrno(errno);
        }
        return PipeStatus::Ok;
    }
};

// The server's whole-file lock that clients test (see the top of the file).
bool HoldLiveMark(int fd) {
    struct flock mark {};
    mark.l_type = F_WRLCK;
    mark.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &mark) == 0;
}

bool ServerIsLive(const std::string& lockPath) {
    const int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    const bool live = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(fd);
    return live;
}

// What both ends share for Close() from another thread: a wake descriptor
// that ends every wait, and a flag.
struct Waker {
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::atomic<bool> closed{false};

    ~Waker() { CloseFd(fd); }
    bool Ok() const { return fd >= 0; }
    // True for the first call.
    bool Fire() {
        if (closed.exchange(true)) {
            return false;
        }
        const uint64_t one = 1;
        ssize_t written = write(fd, &one, sizeof one);
        (void)written;
        return true;
    }
};

}  // namespace

std::optional<std::string> PipeSocketPath(std::string_view pipeName) {
    if (std::optional<PipeFiles> files = FilesOf(pipeName)) {
        return files->socket;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Server.

struct NamedPipeServer::State {
    PipeFiles files;
    PipeServerOptions options;
    int lockFd = -1;
    int listenFd = -1;
    Waker waker;
    Connection client;
    // Close() from two threads at once, and Close() against the listening
    // socket that a server of one instance closes and opens again.
    std::mutex closeMutex;

    ~State() {
        CloseFd(client.fd);
        CloseFd(listenFd);
        CloseFd(lockFd);
    }

    bool OneInstance() const { return options.maxInstances == 1; }

    // Binds the socket file anew and listens; as many clients as the server
    // has instances may wait. Under closeMutex once the server exists.
    PipeStatus Listen() {
        sockaddr_un address{};
        if (!FillLocalAddress(files.socket, &address)) {
            return PipeStatus::BadName;
        }
        unlink(files.socket.c_str());  // left by a server that died, or by us
        listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listenFd < 0 ||
            bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            chmod(files.socket.c_str(), 0600) != 0 ||
            listen(listenFd, static_cast<int>(options.maxInstances) - 1) != 0) {
            const PipeStatus status = FromErrno(errno);
            CloseFd(listenFd);
            unlink(files.socket.c_str());
            return status;
        }
        return PipeStatus::Ok;
    }

    // What a write may leave unread with the system; see PipeServerOptions.
    void SizeSendBuffer(int fd) const {
        if (options.access == PipeAccess::Inbound) {
            return;
        }
        const int size =
            options.outBufferSize == 0
                ? 1  // the system raises it to its smallest
                : static_cast<int>(std::min<uint32_t>(options.outBufferSize, 1u << 30));
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }
};

NamedPipeServer::NamedPipeServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

NamedPipeServer::~NamedPipeServer() {
    Close();
}

std::unique_ptr<NamedPipeServer> NamedPipeServer::Create(std::string_view pipeName,
                                                         const PipeServerOptions& options,
                                                         PipeStatus* status) {
    PipeStatus ignored;
    PipeStatus& result = status != nullptr ? *status : ignored;
    std::optional<PipeFiles> files = FilesOf(pipeName);
    if (!files || options.maxInstances < 1 || options.maxInstances > kPipeUnlimitedInstances) {
        result = PipeStatus::BadName;
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->files = *files;
    state->options = options;
    if (!state->waker.Ok()) {
        result = PipeStatus::Failed;
        return nullptr;
    }
    // Close-on-exec: a program the server starts must not carry the name away.
    state->lockFd = open(files->lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (state->lockFd < 0) {
        result = FromErrno(errno);
        return nullptr;
    }
    int rc;
    do {
        rc = flock(state->lockFd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        result = errno == EWOULDBLOCK ? PipeStatus::NameInUse : FromErrno(errno);
        return nullptr;
    }
    // The lock file tells clients the server's default time-out.
    const std::string timeout = std::to_string(options.defaultTimeoutMs);
    if (ftruncate(state->lockFd, 0) != 0 ||
        pwrite(state->lockFd, timeout.data(), timeout.size(), 0) !=
            static_cast<ssize_t>(timeout.size()) ||
        !HoldLiveMark(state->lockFd)) {
        result = PipeStatus::Failed;
        return nullptr;
    }
    result = state->Listen();
    if (result != PipeStatus::Ok) {
        return nullptr;
    }
    return std::unique_ptr<NamedPipeServer>(new NamedPipeServer(std::move(state)));
}

PipeStatus NamedPipeServer::WaitForClient() {
    State& s = *state_;
    if (s.waker.closed) {
        return PipeStatus::Closed;
    }
    if (s.client.fd >= 0) {
        return PipeStatus::Ok;  // one is connected already
    }
    int listenFd = -1;
    {
        std::lock_guard<std::mutex> lock(s.closeMutex);
        listenFd = s.listenFd;
    }
    if (listenFd < 0) {
        return s.waker.closed ? PipeStatus::Closed : PipeStatus::Failed;
    }
    for (;;) {
        // Blocks until a client comes (one that came before counts); Close()
        // ends the wait by shutting the listening socket down.
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return s.waker.closed ? PipeStatus::Closed : FromErrno(errno);
        }
        if (!PeerIsSameUser(fd)) {
            close(fd);  // another user's process: not served
            continue;
        }
        s.SizeSendBuffer(fd);
        s.client.fd = fd;
        s.client.peerGone = false;
        if (s.OneInstance()) {
            // The one instance is taken: nobody else connects until it is
            // free again (Disconnect). A client that slipped in meanwhile
            // loses its connection.
            std::lock_guard<std::mutex> lock(s.closeMutex);
            CloseFd(s.listenFd);
        }
        return PipeStatus::Ok;
    }
}

PipeStatus NamedPipeServer::Peek(size_t* available) {
    *available = 0;
    const State& s = *state_;
    if (s.waker.closed) {
        return PipeStatus::Closed;
    }
    if (s.client.fd < 0) {
        return PipeStatus::NotConnected;
    }
    int count = 0;
    if (ioctl(s.client.fd, FIONREAD, &count) != 0) {
        return FromErrno(errno);
    }
    *available = static_cast<size_t>(count);
    return PipeStatus::Ok;
}

PipeStatus NamedPipeServer::Read(void* buffer, size_t size, size_t* bytesRead) {
    State& s = *state_;
    *bytesRead = 0;
    if (s.options.access == PipeAccess::Outbound) {
        return PipeStatus::AccessDenied;
    }
    return s.waker.closed ? PipeStatus::Closed : s.client.Read(buffer, size, bytesRead, s.waker.fd);
}

PipeStatus NamedPipeServer::Write(const void* data, size_t size) {
    State& s = *state_;
    if (s.options.access == PipeAccess::Inbound) {
        return PipeStatus::AccessDenied;
    }
    return s.waker.closed ? PipeStatus::Closed : s.client.Write(data, size, s.waker.fd);
}

PipeStatus NamedPipeServer::Disconnect() {
    State& s = *state_;
    if (s.client.fd < 0) {
        return PipeStatus::NotConnected;
    }
    CloseFd(s.client.fd);
    s.client.peerGone = false;
    if (s.OneInstance()) {
        std::lock_guard<std::mutex> lock(s.closeMutex);
        if (!s.waker.closed && s.listenFd < 0) {
            return s.Listen();
        }
    }
    return PipeStatus::Ok;
}

bool NamedPipeServer::IsConnected() const {
    return state_->client.fd >= 0;
}

bool NamedPipeServer::IsPeerGone() const {
    return state_->client.peerGone;
}

void NamedPipeServer::Close() {
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.closeMutex);
    if (!s.waker.Fire()) {
        return;
    }
    // No new client reaches us; the socket file goes while the name is still
    // ours, then the name is free.
    if (s.listenFd >= 0) {
        shutdown(s.listenFd, SHUT_RDWR);
    }
    unlink(s.files.socket.c_str());
    CloseFd(s.lockFd);
}

// ---------------------------------------------------------------------------
// Client.

// A client ends the waits of another thread by shutting its socket down, so
// it needs no wake descriptor of its own.
struct NamedPipeClient::State {
    PipeAccess access = PipeAccess::Inbound;
    std::atomic<bool> closed{false};
    Connection server;

    ~State() { CloseFd(server.fd); }
};

namespace {

uint32_t ServerDefaultTimeout(const PipeFiles& files) {
    const int fd = open(files.lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return 50;
    }
    char text[16] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    close(fd);
    return n > 0 ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 50;
}

}  // namespace

NamedPipeClient::NamedPipeClient(std::unique_ptr<State> state) : state_(std::move(state)) {}

NamedPipeClient::~NamedPipeClient() = default;

std::unique_ptr<NamedPipeClient> NamedPipeClient::Connect(std::string_view pipeName,
                                                          uint32_t timeoutMs, PipeAccess access,
                                                          PipeStatus* status) {
    PipeStatus ignored;
    PipeStatus& result = status != nullptr ? *status : ignored;
    const std::optional<PipeFiles> files = FilesOf(pipeName);
    sockaddr_un address{};
    if (!files || !FillLocalAddress(files->socket, &address)) {
        result = PipeStatus::BadName;
        return nullptr;
    }
    if (timeoutMs == kDefaultTimeout) {
        timeoutMs = ServerDefaultTimeout(*files);
    }
    auto state = std::make_unique<State>();
    state->access = access;
    const uint64_t deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            result = FromErrno(errno);
            return nullptr;
        }
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            if (!PeerIsSameUser(fd)) {
                close(fd);
                result = PipeStatus::AccessDenied;
                return nullptr;
            }
            state->server.fd = fd;
            result = PipeStatus::Ok;
            return std::unique_ptr<NamedPipeClient>(new NamedPipeClient(std::move(state)));
        }
        const int error = errno;
        close(fd);
        if ((error == ENOENT || error == ECONNREFUSED) && !ServerIsLive(files->lock)) {
            result = PipeStatus::NotFound;  // no server, or one that died
            return nullptr;
        }
        if (error != EAGAIN && error != EINTR && error != ENOENT && error != ECONNREFUSED) {
            result = FromErrno(error);
            return nullptr;
        }
        // The server's queue is full, or its one instance is taken: wait for
        // room until the time-out.
        if (GetTickCount64() >= deadline) {
            result = PipeStatus::Busy;
            return nullptr;
        }
        Sleep(kConnectRetryMs);
    }
}

PipeStatus NamedPipeClient::Write(const void* data, size_t size) {
    State& s = *state_;
    if (s.access == PipeAccess::Outbound) {
        return PipeStatus::AccessDenied;
    }
    return s.closed ? PipeStatus::Closed : s.server.Write(data, size, -1);
}

PipeStatus NamedPipeClient::Read(void* buffer, size_t size, size_t* bytesRead) {
    State& s = *state_;
    *bytesRead = 0;
    if (s.access == PipeAccess::Inbound) {
        return PipeStatus::AccessDenied;
    }
    return s.closed ? PipeStatus::Closed : s.server.Read(buffer, size, bytesRead, -1);
}

bool NamedPipeClient::IsPeerGone() const {
    return state_->server.peerGone;
}

void NamedPipeClient::Close() {
    // The server sees the end at once; the descriptor itself goes with the
    // object, so a thread still inside Read or Write never sees it reused.
    State& s = *state_;
    if (!s.closed.exchange(true) && s.server.fd >= 0) {
        shutdown(s.server.fd, SHUT_RDWR);
    }
}

}  // namespace plat
