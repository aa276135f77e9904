/*
 * Pools connected Unix stream sockets per socket path. Call takes an idle socket or connects anew,
 * writes one frame, reads one answer, and returns the socket to the pool only when both steps
 * succeeded. A socket that failed either step is closed rather than pooled. The destructor closes
 * every pooled socket.
 */
#include "remote_calls.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/local_socket.h"

RemoteCalls::~RemoteCalls() {
    for (auto& [path, fds] : m_idle) {
        for (int fd : fds) {
            close(fd);
        }
    }
}

int RemoteCalls::Connect(const std::string& socketPath) {
    sockaddr_un address{};
    if (!plat::FillLocalAddress(socketPath, &address)) {
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    if (!plat::PeerIsSameUser(fd)) {
        ucred peer{};
        socklen_t length = sizeof peer;
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length);
        close(fd);
        // The refusal is reported through the event sink given at construction.
        m_event("refused to call a process of user " + std::to_string(peer.uid));
        return -1;
    }
    return fd;
}

bool RemoteCalls::Call(const std::string& socketPath, const Frame& request, const void* block,
                       uint32_t blockSize, Frame* answer) {
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto& idle = m_idle[socketPath];
        if (!idle.empty()) {
            fd = idle.back();
            idle.pop_back();
        }
    }
    if (fd < 0) {
        fd = Connect(socketPath);
        if (fd < 0) {
            return false;
        }
    }
    // One frame in flight per connection: the reader never holds bytes of
    // a later answer, so a fresh one per call loses nothing.
    FrameReader reader(fd);
    if (!WriteFrame(fd, request, block, blockSize) || !reader.Read(answer)) {
        close(fd);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each call in flight holds its own socket outside the lock, so concurrent calls to one path
    // open extra connections, and all of them join the pool afterwards.
    m_idle[socketPath].push_back(fd);
    return true;
}
