// CKqzHost: the command object of the application that loads the plug-in's
// module (the host), which lies outside this system. The plug-in calls one
// of its operations, RunCommand, through the host-service proxy
// (kqz_server.h); in this system the tuning library passes no host, so no
// command ever leaves the plug-in.
//
// A command is a name such as "SvrAddOutPID" and an array of pointers to
// variant slots in the order the command defines. The host reads its
// argument slots and writes its answers into result slots (and, for some
// commands, into argument slots): it may change a slot's type and value,
// freeing a BSTR it replaces. Whatever the slots hold after the call belongs
// to the plug-in, which clears them. Slots that carry addresses are
// pointer-sized (VT_I8 on this build).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/variant.h"

using CKqzArgs = std::vector<plat::com::Variant*>;

class CKqzHost {
public:
    // The host's first three operations; the plug-in never calls them.
    virtual int32_t HostOperation1() { return 0; }
    virtual int32_t HostOperation2() { return 0; }
    virtual int32_t HostOperation3() { return 0; }
    // Runs a command: a signed status, negative when the command failed.
    virtual int32_t RunCommand(const char16_t* name, CKqzArgs* args) = 0;

protected:
    // The plug-in never owns or deletes the host.
    ~CKqzHost() = default;
};
