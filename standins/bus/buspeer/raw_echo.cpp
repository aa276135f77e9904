/*
 * Serves a benchmark echo over a local stream socket. StartRawEcho binds and listens, then a
 * detached thread accepts connections and gives each peer that passes plat::PeerIsSameUser its own
 * detached Serve thread. Serve reads exactly requestBytes and answers with exactly replyBytes,
 * repeating until either transfer fails, then closes the socket.
 */
#include "raw_echo.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "platform/local_socket.h"

namespace {

// Loops until all size bytes have moved, since recv and send may move fewer. EINTR retries, while
// an error or a zero return (peer closed) gives false.
bool Transfer(int fd, uint8_t* bytes, size_t size, bool reading) {
    while (size > 0) {
        const ssize_t n = reading ? recv(fd, bytes, size, 0) : send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void Serve(int fd, RawEcho echo) {
    std::vector<uint8_t> request(echo.requestBytes);
    // The reply is one constant fill byte, built once per connection and resent unchanged.
    std::vector<uint8_t> reply(echo.replyBytes, 0x5a);
    while (Transfer(fd, request.data(), request.size(), true) &&
           Transfer(fd, reply.data(), reply.size(), false)) {
    }
    close(fd);
}

}  // namespace

bool StartRawEcho(const RawEcho& echo) {
    sockaddr_un address{};
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 || !plat::FillLocalAddress(echo.path, &address)) {
        return false;
    }
    // Removes a socket file left at the path so bind does not fail on it.
    unlink(echo.path.c_str());
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0) {
        close(listener);
        return false;
    }
    std::thread([listener, echo] {
        for (;;) {
            const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (!plat::PeerIsSameUser(fd)) {
                close(fd);
                continue;
            }
            std::thread(Serve, fd, echo).detach();
        }
    }).detach();
    return true;
}
