// Names of a client's shared objects. Formats: the IPC name "vq-%lu" (the
// current calendar second), the frame mutex "vq-sem-%lu-%lu" and the mapping
// "vq-file-%lu-%lu" (host process id, then a number). Within one process no
// two clients share a name, even when made in the same second; the numbers
// come from the bridge's own sequence, never from the host's rand().
#pragma once

#include <string>

namespace swfbridge {

std::string NextIpcName();

struct ObjectNames {
    std::string mutexName;
    std::string mappingName;
};
ObjectNames NextObjectNames();

}  // namespace swfbridge
