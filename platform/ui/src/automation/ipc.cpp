// The sockets between processes: the packet format, the server each loop
// thread serves and the client calls.
#include "ipc.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/clock.h"
#include "platform/local_socket.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "wire.h"
#include "wm.h"

namespace plat::ui::detail {
namespace {

// Every request packet starts with this word and every reply starts with the next one. A decoder
// that reads any other first word rejects the packet, so a reply is never taken for a request, or
// the reverse.
constexpr uint32_t kRequestMagic = 0x31525856;  // "VXR1"
constexpr uint32_t kReplyMagic = 0x31415856;    // "VXA1"
// Upper bound on a packet that ReadPacket will take in. A larger packet ends the connection rather
// than growing a buffer to its size.
constexpr size_t kMaxPacket = 256 * 1024;
// Cap on the packets read from one connection in a single Serve call, so one busy peer cannot hold
// the loop thread. The rest stay queued in the socket until the next call.
constexpr int kRequestsPerServe = 32;

// Packet means one whole packet was read. Empty means nothing is ready now, or an empty packet was
// used up. Closed means the peer hung up, the socket failed, or the packet was refused.
enum class ReadResult { Packet, Empty, Closed };

// Reads one whole packet without blocking.
ReadResult ReadPacket(int fd, std::string* out) {
    // On a seqpacket socket, MSG_PEEK with MSG_TRUNC returns the full length of the next packet
    // without taking it off the queue, even with a null buffer. That gives the exact buffer size
    // before the real read.
    const ssize_t size = recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    if (size < 0) {
        // An interrupted call counts as Empty, so the caller polls again instead of dropping a
        // live peer.
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? ReadResult::Empty
                                                                         : ReadResult::Closed;
    }
    if (size == 0) {
        // An empty packet or the end of the connection: read to find out.
        char byte;
        // A zero-length peek cannot tell an empty packet from end of stream, but a real read can:
        // 0 means the peer shut down, while a consumed empty packet or EAGAIN keeps the
        // connection.
        const ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT);
        return n == 0 ? ReadResult::Closed : ReadResult::Empty;
    }
    if (static_cast<size_t>(size) > kMaxPacket) {
        char byte;
        // A packet read into a buffer shorter than itself loses the rest of its bytes, so this
        // one-byte read discards the oversized packet whole.
        recv(fd, &byte, 1, MSG_DONTWAIT);  // drops the packet
        return ReadResult::Closed;
    }
    out->resize(static_cast<size_t>(size));
    const ssize_t n = recv(fd, out->data(), out->size(), MSG_DONTWAIT);
    // Anything but the length seen by the peek closes the connection rather than handing on a
    // partial packet.
    if (n != size) {
        return ReadResult::Closed;
    }
    return ReadResult::Packet;
}

bool SendPacket(int fd, const std::string& bytes) {
    // MSG_NOSIGNAL makes a gone peer fail with an error instead of raising SIGPIPE. MSG_DONTWAIT
    // makes a full peer buffer fail with EAGAIN, which CallRemote reads from errno. Only the full
    // length counts as sent.
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
           static_cast<ssize_t>(bytes.size());
}

}  // namespace

// ---------------------------------------------------------------------------
// Packets.

std::string EncodeRequest(const Request& r) {
    // The field order here must match DecodeRequest exactly: magic, kind, serial, window, message,
    // wParam, lParam, then the length-prefixed payload.
    WireWriter w;
    w.U32(kRequestMagic);
    w.U32(static_cast<uint32_t>(r.kind));
    w.U32(r.serial);
    w.U32(r.hwnd.value);
    w.U32(r.message);
    w.U64(r.wParam);
    w.I64(r.lParam);
    w.Bytes(r.payload);
    return w.Take();
}

std::optional<Request> DecodeRequest(const std::string& bytes) {
    WireReader rd(bytes);
    Request r;
    uint32_t magic = 0;
    uint32_t kind = 0;
    // Each read fails on a short packet, and AtEnd refuses trailing bytes, so a packet with extra
    // data is rejected rather than partly used.
    if (!rd.U32(&magic) || magic != kRequestMagic || !rd.U32(&kind) || !rd.U32(&r.serial) ||
        !rd.U32(&r.hwnd.value) || !rd.U32(&r.message) || !rd.U64(&r.wParam) || !rd.I64(&r.lParam) ||
        !rd.Bytes(&r.payload) || !rd.AtEnd()) {
        return std::nullopt;
    }
    // The kinds are the contiguous values 1 to 4, so this range check admits each valid kind and
    // refuses any other number before the cast.
    if (kind < static_cast<uint32_t>(RequestKind::Post) ||
        kind > static_cast<uint32_t>(RequestKind::Automation)) {
        return std::nullopt;
    }
    r.kind = static_cast<RequestKind>(kind);
    return r;
}

std::string EncodeReply(const Reply& r) {
    WireWriter w;
    // Same order as DecodeReply reads: magic, serial, status, result, then the length-prefixed
    // payload.
    w.U32(kReplyMagic);
    w.U32(r.serial);
    w.U32(r.status);
    w.I64(r.result);
    w.Bytes(r.payload);
    return w.Take();
}

std::optional<Reply> DecodeReply(const std::string& bytes) {
    WireReader rd(bytes);
    Reply r;
    uint32_t magic = 0;
    if (!rd.U32(&magic) || magic != kReplyMagic || !rd.U32(&r.serial) || !rd.U32(&r.status) ||
        !rd.I64(&r.result) || !rd.Bytes(&r.payload) || !rd.AtEnd()) {
        return std::nullopt;
    }
    return r;
}

// ---------------------------------------------------------------------------
// Server.

struct IpcServer::Connection {
    // Owned descriptor, closed when the last shared_ptr goes. That can be after Serve erases the
    // connection, while a nested Serve still holds a copy of the list.
    int fd = -1;
    ~Connection() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

// The socket is named after this process id and the thread id, so each loop thread of each process
// gets its own path in the directory folder; process 4321 with thread 7 gives "s-4321-7".
std::shared_ptr<IpcServer> IpcServer::Create(uint32_t threadId) {
    Directory* dir = Directory::Get();
    if (dir == nullptr) {
        return nullptr;
    }
    std::shared_ptr<IpcServer> server(new IpcServer);
    server->name_ = "s-" + std::to_string(dir->pid()) + "-" + std::to_string(threadId);
    server->path_ = dir->folder() + "/" + server->name_;
    sockaddr_un address;
    if (!FillLocalAddress(server->path_, &address)) {
        return nullptr;
    }
    // bind fails when a file already exists at the path, so any leftover socket file is removed
    // first.
    unlink(server->path_.c_str());  // a stale socket of an earlier process
    // SOCK_SEQPACKET keeps packet boundaries, so one recv yields one request. Non-blocking keeps
    // accept and reads in Serve from stalling the loop thread.
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return nullptr;
    }
    // chmod 0600 leaves the socket file usable by its owner only. On any failure the socket file
    // is removed, so nothing stale is left at the path.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        chmod(server->path_.c_str(), 0600) != 0 || listen(fd, 64) != 0) {
        close(fd);
        unlink(server->path_.c_str());
        return nullptr;
    }
    server->listenFd_ = fd;
    return server;
}

IpcServer::~IpcServer() {
    // Dropping the list closes every connection nothing else still holds; the listening socket and
    // its file go after.
    connections_.clear();
    if (listenFd_ >= 0) {
        close(listenFd_);
        unlink(path_.c_str());
    }
}

void IpcServer::AddPollFds(std::vector<pollfd>& fds) const {
    // The listening socket comes first, then one entry per accepted connection, all for input.
    // Polling these wakes the thread for new peers and for requests.
    fds.push_back(pollfd{listenFd_, POLLIN, 0});
    for (const auto& c : connections_) {
        fds.push_back(pollfd{c->fd, POLLIN, 0});
    }
}

// Accepts until accept4 fails (no more pending), then reads up to kRequestsPerServe packets from
// each connection. Any accepted peer or read packet, even one refused as garbage, makes the result
// true; a plain close does not.
bool IpcServer::Serve() {
    bool any = false;
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            break;
        }
        // The user check runs once per accepted connection, before any packet from it is read.
        if (!PeerIsSameUser(fd)) {
            close(fd);  // only the same user may command our windows
            continue;
        }
        auto c = std::make_shared<Connection>();
        c->fd = fd;
        connections_.push_back(c);
        any = true;
    }
    // A copy: serving a request may serve this socket again, nested.
    const auto connections = connections_;
    for (const auto& c : connections) {
        for (int i = 0; i < kRequestsPerServe; ++i) {
            std::string packet;
            const ReadResult read = ReadPacket(c->fd, &packet);
            if (read == ReadResult::Empty) {
                break;
            }
            if (read == ReadResult::Closed) {
                // Erasing only drops the list's reference. The local copy keeps the Connection,
                // and its descriptor, alive until this loop moves on.
                std::erase(connections_, c);
                break;
            }
            any = true;
            auto request = DecodeRequest(packet);
            if (!request) {
                std::erase(connections_, c);  // garbage: drop the peer
                break;
            }
            // Handle answers on the same connection. A packet that does not decode ends the
            // connection with no answer.
            Handle(c, *request);
        }
    }
    return any;
}

void IpcServer::Handle(const std::shared_ptr<Connection>& c, const Request& r) {
    // Status stays 0 (success) unless a step below sets an error.
    Reply reply;
    reply.serial = r.serial;
    switch (r.kind) {
        case RequestKind::Post: {
            // Post returns before the answer is written, so a posted message never gets a reply
            // packet.
            if (r.message == WM_COPYDATA) {
                return;  // never posted: it carries bytes
            }
            PostMessage(r.hwnd, r.message, static_cast<WParam>(r.wParam),
                        static_cast<LParam>(r.lParam));
            return;
        }
        case RequestKind::Send: {
            {
                std::lock_guard<std::mutex> lock(Wm().mutex);
                // The lock is held only for the lookup, so SendMessage and the window procedure it
                // runs are not under it.
                if (FindLocked(r.hwnd) == nullptr) {
                    reply.status = kErrorInvalidWindowHandle;
                }
            }
            if (reply.status == 0) {
                if (r.message == WM_COPYDATA) {
                    // Copy-data payload: a u64 that becomes CopyData.data, then every remaining
                    // byte as the block. A 12-byte payload gives data from the first 8 bytes and a
                    // 4-byte block; an empty block passes null with size 0.
                    WireReader rd(r.payload);
                    uint64_t data = 0;
                    if (!rd.U64(&data)) {
                        reply.status = kErrorInvalidParameter;
                    } else {
                        const std::string bytes = rd.Rest();
                        CopyData cd;
                        cd.data = static_cast<uintptr_t>(data);
                        cd.size = static_cast<uint32_t>(bytes.size());
                        cd.bytes = bytes.empty() ? nullptr : bytes.data();
                        // cd and bytes live on this frame, so the receiving procedure may read
                        // them only during this SendMessage.
                        reply.result =
                            SendMessage(r.hwnd, WM_COPYDATA, static_cast<WParam>(r.wParam),
                                        reinterpret_cast<LParam>(&cd));
                    }
                } else {
                    // Other messages carry wParam and lParam as plain numbers; no memory they
                    // might point to travels with them.
                    reply.result = SendMessage(r.hwnd, r.message, static_cast<WParam>(r.wParam),
                                               static_cast<LParam>(r.lParam));
                }
            }
            break;
        }
        case RequestKind::Command:
            reply.result = ServeWindowCommand(r);
            break;
        case RequestKind::Automation:
            // ServeAutomation builds the whole reply, so the serial is set again to match the
            // waiting caller.
            reply = ServeAutomation(r);
            reply.serial = r.serial;
            break;
    }
    // The send result is ignored. A peer that has gone or stopped reading loses the answer, and
    // its CallRemote sees a closed connection or a timeout.
    SendPacket(c->fd, EncodeReply(reply));
}

// ---------------------------------------------------------------------------
// Client.

namespace {

// Per-thread client state: one cached connection per socket name, the serial counter, and answers
// set aside for other calls.
struct ClientConnections {
    std::map<std::string, int> fds;
    uint32_t serial = 0;
    // Answers read by a nested call that belong to an outer one.
    std::map<uint32_t, Reply> stash;
    ~ClientConnections() {
        for (auto& [name, fd] : fds) {
            close(fd);
        }
    }
};

ClientConnections& Clients() {
    // thread_local gives each calling thread its own connections and serials, so nothing here is
    // locked. A reply on a connection answers only that thread's calls, and the destructor closes
    // the connections when the thread exits.
    thread_local ClientConnections clients;
    return clients;
}

int Connect(const std::string& socketName) {
    Directory* dir = Directory::Get();
    // Without '/', the name can only pick a file directly inside the directory folder.
    if (dir == nullptr || socketName.empty() || socketName.find('/') != std::string::npos) {
        return -1;
    }
    sockaddr_un address;
    if (!FillLocalAddress(dir->folder() + "/" + socketName, &address)) {
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // The client checks the peer's user too, so a socket at that path owned by another user is
    // refused.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !PeerIsSameUser(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

void Drop(const std::string& socketName) {
    auto& fds = Clients().fds;
    auto it = fds.find(socketName);
    if (it != fds.end()) {
        close(it->second);
        fds.erase(it);
    }
}

}  // namespace

std::optional<Reply> CallRemote(const std::string& socketName, Request request, uint32_t timeoutMs,
                                bool waitForReply) {
    ClientConnections& clients = Clients();
    // A fresh serial per call lets the wait tell this call's answer from late answers or those of
    // outer calls on the same connection.
    request.serial = ++clients.serial;
    const std::string packet = EncodeRequest(request);
    int fd = -1;
    // Two attempts: a cached connection may have died since its last use, so a failed send drops
    // it and the second attempt connects anew. A full buffer is not retried, since that peer is
    // alive but not reading.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = clients.fds.find(socketName);
        const bool cached = it != clients.fds.end();
        fd = cached ? it->second : Connect(socketName);
        if (fd < 0) {
            SetLastError(kErrorInvalidWindowHandle);
            return std::nullopt;
        }
        if (!cached) {
            clients.fds[socketName] = fd;
        }
        if (SendPacket(fd, packet)) {
            break;
        }
        const bool full = errno == EAGAIN || errno == EWOULDBLOCK;
        Drop(socketName);
        fd = -1;
        if (full) {
            SetLastError(kErrorTimeout);  // the peer reads nothing: not responding
            return std::nullopt;
        }
    }
    // Reached when both sends failed without a full buffer.
    if (fd < 0) {
        SetLastError(kErrorInvalidWindowHandle);
        return std::nullopt;
    }
    if (!waitForReply) {
        // Without waiting, an empty Reply only says the packet was sent.
        return Reply{};
    }
    std::optional<Reply> reply;
    bool broken = false;
    std::optional<uint64_t> deadline;
    // kInfinite leaves the deadline empty, so the wait has no limit. Otherwise 5000 ms from tick
    // 100000 gives a deadline of 105000.
    if (timeoutMs != kInfinite) {
        deadline = GetTickCount64() + timeoutMs;
    }
    WaitServing(
        [&] {
            // The lambda returns true once this call is settled (answer found or connection
            // broken) and false to keep waiting. Serving during the wait can run nested calls that
            // read this connection, so an answer they stashed is checked first.
            if (auto s = clients.stash.find(request.serial); s != clients.stash.end()) {
                reply = std::move(s->second);
                clients.stash.erase(s);
                return true;
            }
            // Drains every ready packet, since several answers may be queued. Stopping on Empty
            // lets the wait go on; undecodable packets are skipped.
            for (;;) {
                std::string bytes;
                const ReadResult read = ReadPacket(fd, &bytes);
                if (read == ReadResult::Empty) {
                    return false;
                }
                if (read == ReadResult::Closed) {
                    broken = true;
                    return true;
                }
                auto r = DecodeReply(bytes);
                if (r && r->serial == request.serial) {
                    reply = std::move(r);
                    return true;
                }
                // An outer call's answer, or a late one of a call that timed
                // out (kept a while, then dropped).
                if (r) {
                    // The stash holds at most 64 answers and drops the lowest serial first, since
                    // the map is ordered. With serials 10 to 73 stored, adding 74 drops 10.
                    if (clients.stash.size() >= 64) {
                        clients.stash.erase(clients.stash.begin());
                    }
                    clients.stash[r->serial] = std::move(*r);
                }
            }
        },
        deadline, fd);
    // The broken connection is closed and forgotten, so the next call to this name reconnects.
    if (broken) {
        Drop(socketName);
        SetLastError(kErrorInvalidWindowHandle);
        return std::nullopt;
    }
    // No answer and no break means the deadline passed.
    if (!reply) {
        SetLastError(kErrorTimeout);
    }
    return reply;
}

}  // namespace plat::ui::detail
