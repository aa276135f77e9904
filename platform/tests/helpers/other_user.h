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

// Drops this (forked) process to the other user, a member of `group`
// besides its own where one is given: false when it cannot.
inline bool BecomeOtherUser(gid_t group = kOtherUser) {
    return setgroups(group == kOtherUser ? 0 : 1, &group) == 0 &&
           setresgid(kOtherUser, kOtherUser, kOtherUser) == 0 &&
           setresuid(kOtherUser, kOtherUser, kOtherUser) == 0;
}

// Starts `step` in a process of the other user (a member of `group` too,
// where one is given) without waiting: its process id (wait for it with
// WaitForStep), or -1.
inline pid_t StartStepAsOtherUser(const std::function<int()>& step, gid_t group = kOtherUser) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(BecomeOtherUser(group) ? step() & 0xFF : 250);
    }
    return child;
}

// The step's return value (0-255), or -1 when its process did not end well.
inline int WaitForStep(pid_t child) {
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The step's return value (0-255) from the other user's process, or -1
// when the process could not be made.
inline int RunAsOtherUser(const std::function<int()>& step) {
    return WaitForStep(StartStepAsOtherUser(step));
}

// The same, with the other user a member of `group` too.
inline int RunAsOtherUserInGroup(gid_t group, const std::function<int()>& step) {
    return WaitForStep(StartStepAsOtherUser(step, group));
}

// Starts `program` (one argument) as the other user without waiting; its
// process id, or -1. The caller ends and reaps it.
inline pid_t StartAsOtherUser(const char* program, const char* argument) {
    const pid_t child = fork();
    if (child == 0) {
        if (BecomeOtherUser()) {
            execl(program, program, argument, static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    return child;
}

}  // namespace testing_users
