#include "platform/pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace plat {
namespace {

// Blocks SIGPIPE on the calling thread for one write, and takes back a
// SIGPIPE that the write raised, so a broken pipe is an error code and never
// ends the process (whose SIGPIPE disposition belongs to the program).
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous_);
    }
    ~SigpipeGuard() {
        if (raised_ && !pendingBefore_) {
            sigset_t pipeOnly;
            sigemptyset(&pipeOnly);
            sigaddset(&pipeOnly, SIGPIPE);
            const timespec none{};
            while (sigtimedwait(&pipeOnly, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    void Raised() { raised_ = true; }

private:
    sigset_t previous_{};
    bool pendingBefore_ = false;
    bool raised_ = false;
};

}  // namespace

int CreatePipe(PipeEnds* ends, PipeWrites writes) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return errno;
    }
    // Each end is its own open file, so the flag stays on this side.
    if (writes == PipeWrites::Refuse) {
        const int flags = fcntl(fds[1], F_GETFL);
        if (flags < 0 || fcntl(fds[1], F_SETFL, flags | O_NONBLOCK) != 0) {
            const int error = errno;
            close(fds[0]);
            close(fds[1]);
            return error;
        }
    }
    ends->readFd = fds[0];
    ends->writeFd = fds[1];
    return 0;
}

bool WritePipe(int fd, const void* data, size_t size, int* error) {
    if (fd < 0) {
        if (error != nullptr) {
            *error = EBADF;
        }
        return false;
    }
    SigpipeGuard guard;
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EPIPE) {
                guard.Raised();
            }
            if (error != nullptr) {
                *error = errno;
            }
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

ssize_t ReadPipe(int fd, void* buffer, size_t size) {
    ssize_t n;
    do {
        n = read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

void ClosePipeEnd(int* fd) {
    if (*fd >= 0) {
        close(*fd);
        *fd = -1;
    }
}

}  // namespace plat
