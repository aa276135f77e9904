/*
 * Runs the socket side of the bus. Start binds and listens, and an accept thread polls the
 * listener and a wake pipe together, refuses peers that fail plat::PeerIsSameUser and starts a
 * Serve thread per connection. Connections live in a list guarded by m_mutex. Each Serve marks its
 * connection done when it ends, and the accept thread reaps finished ones before adding another.
 */
#include "bus_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

#include "platform/local_socket.h"

BusServer::~BusServer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (Connection& connection : m_connections) {
            shutdown(connection.fd, SHUT_RDWR);
        }
    }
    // One byte on the wake pipe makes poll return so the accept thread can be joined.
    if (m_wake[1] >= 0) {
        const char byte = 0;
        (void)!write(m_wake[1], &byte, 1);
    }
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    for (Connection& connection : m_connections) {
        if (connection.thread.joinable()) {
            connection.thread.join();
        }
        close(connection.fd);
    }
    if (m_listenFd >= 0) {
        close(m_listenFd);
        unlink(m_path.c_str());
    }
    for (int fd : m_wake) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool BusServer::Start(const std::string& path) {
    sockaddr_un address{};
    if (!plat::FillLocalAddress(path, &address) || pipe2(m_wake, O_CLOEXEC) != 0) {
        return false;
    }
    m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) {
        return false;
    }
    unlink(path.c_str());  // a socket left by an earlier process of this id
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listenFd, 16) != 0) {
        close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    m_path = path;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void BusServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The wake pipe is checked before the listener, so stopping wins even while a connection
        // is pending.
        if (fds[1].revents != 0) {
            return;
        }
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        if (!plat::PeerIsSameUser(fd)) {
            ucred peer{};
            socklen_t length = sizeof peer;
            // The peer's uid is read only for the log line and stays 0 if getsockopt fails.
            getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length);
            close(fd);
            m_handler.event("refused a connection from user " + std::to_string(peer.uid));
            continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        ReapDone();
        if (m_stopping) {
            close(fd);
            return;
        }
        // std::list keeps each Connection at one address while others are added and erased, and
        // the thread's captured reference relies on that.
        Connection& connection = m_connections.emplace_back();
        connection.fd = fd;
        connection.thread = std::thread([this, &connection] { Serve(&connection); });
    }
}

void BusServer::ReapDone() {
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (it->done) {
            it->thread.join();
            close(it->fd);
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void BusServer::Serve(Connection* connection) {
    FrameReader reader(connection->fd);
    Frame request;
    for (;;) {
        if (!reader.Read(&request) ||
            (request.kind != FrameKind::Send && request.kind != FrameKind::Post)) {
            break;
        }
        Frame answer;
        m_handler.handle(request, &answer);
        if (!WriteFrame(connection->fd, answer)) {
            break;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    connection->done = true;
}
