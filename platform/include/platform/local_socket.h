// Unix-domain sockets between the processes of one user, as the layer's
// services that talk across processes use them (the window system's
// sockets, named pipes): the address of a socket file and the peer check.
#pragma once

#include <sys/un.h>

#include <string>

namespace plat {

// Fills a socket address for `path`; false when the path is too long for it.
bool FillLocalAddress(const std::string& path, sockaddr_un* address);

// True when the process at the other end of a connected socket runs as the
// calling user.
bool PeerIsSameUser(int fd);

}  // namespace plat
