// Faults of the test build of the runtime (FaultWmvcore.dll): the variable
// WMVCORE_FAULT picks one. The shipped runtime is built without them and
// every check below is false.
#pragma once

#include <cstdlib>
#include <cstring>

namespace wmvcore {

inline bool Fault(const char* name) {
#ifdef WMVCORE_TEST_FAULTS
    const char* chosen = std::getenv("WMVCORE_FAULT");
    return chosen != nullptr && std::strcmp(chosen, name) == 0;
#else
    (void)name;
    return false;
#endif
}

}  // namespace wmvcore
