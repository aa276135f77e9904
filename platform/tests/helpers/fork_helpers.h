// Helpers of the tests that fork a second process: run a body in a child
// and get its exit code, and pass one-byte signals between the two.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// Runs `body` in a forked child and returns its exit code (-1 when a signal
// ended it).
template <typename Body>
int InChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `body` in a forked child and returns its exit code: -1 when it was
// still running after `bound` (then it is killed; a bound no sound body
// comes near, so a body that blocks fails instead of hanging the test),
// -2 when a signal ended it.
template <typename Body>
int InChildWithin(Body body, std::chrono::seconds bound) {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(body());
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// A one-byte signal from one process to another over a pipe.
class Signal {
public:
    Signal() {
        if (pipe(fds_) != 0) {
            fds_[0] = fds_[1] = -1;
        }
    }
    ~Signal() {
        close(fds_[0]);
        close(fds_[1]);
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    void Give(char value = '1') { (void)!write(fds_[1], &value, 1); }
    char Take() {
        char value = 0;
        return read(fds_[0], &value, 1) == 1 ? value : '\0';
    }

private:
    int fds_[2];
};
