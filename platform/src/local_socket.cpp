/*
 * Unix-domain socket helpers: filling an address from a path that must fit, terminator included,
 * in sun_path, and checking through SO_PEERCRED that the connected peer runs as this process's
 * real user.
 */
#include "platform/local_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace plat {

bool FillLocalAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof(address->sun_path)) {
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == getuid();
}

}  // namespace plat
