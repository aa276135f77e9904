// A file descriptor closed when its holder goes.
#pragma once

#include <unistd.h>

#include <utility>

namespace plat::detail {

class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(-1); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    // Closes any descriptor held now, then takes `fd`; Reset(-1) just closes.
    void Reset(int fd) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = fd;
    }
    // Hands the descriptor to the caller without closing it and leaves -1 behind.
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace plat::detail
