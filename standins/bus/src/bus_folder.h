// Where the processes of one user meet: the folder "bus" in the user's
// runtime folder (0700), holding each serving process's socket
// ("p-<pid>.sock") and, per registered module, a link from "m-<name>" to
// the socket of the process that registered it. Only module names of
// letters, digits, '_', '-' and '.' (not first) are published.
#pragma once

#include <string>

class BusFolder {
public:
    // Makes the folder when missing; empty when it cannot be used.
    static std::string Path();
    static bool IsPublishableName(const std::string& name);
    static std::string SocketName(long pid);

    // Points the module's link at `socketName` in `folder`.
    static bool Publish(const std::string& folder, const std::string& name,
                        const std::string& socketName);
    // Removes the module's link when it still points at `socketName`.
    static void Withdraw(const std::string& folder, const std::string& name,
                         const std::string& socketName);
    // The socket path a module's link names; empty when there is none.
    static std::string Resolve(const std::string& folder, const std::string& name);
};
