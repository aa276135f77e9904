// Runs a step as another local user, in a real process of that user: the
// test forks, the child drops to the unprivileged account "nobody" (group
// and user 65534) and runs the step; its result is the child's exit code.
// Needs root (CI runs as root); tests skip their cross-user part otherwise.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testing_users {

inline constexpr uid_t kOtherUser = 65534;

inline bool CanActAsOtherUser() {
    return geteuid() == 0;
}

// The step's return value (0-255) from the other user's process, or -1
// when the process could not be made.
inline int RunAsOtherUser(const std::function<int()>& step) {
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
            setresuid(kOtherUser, kOtherUser, kOtherUser) != 0) {
            _exit(250);
        }
        _exit(step() & 0xFF);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Starts `program` (one argument) as the other user without waiting; its
// process id, or -1. The caller ends and reaps it.
inline pid_t StartAsOtherUser(const char* program, const char* argument) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) == 0 && setresgid(kOtherUser, kOtherUser, kOtherUser) == 0 &&
            setresuid(kOtherUser, kOtherUser, kOtherUser) == 0) {
            execl(program, program, argument, static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    return child;
}

}  // namespace testing_users
