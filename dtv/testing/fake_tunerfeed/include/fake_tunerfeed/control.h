// What a fake plug-in library exports beside (or, for one variant, instead
// of) GetDllDescriptor, so that the stand-in host can drive its stream.
// Looked up by name in the library the tuning library loaded.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Opens the gate of a stream that waits for it.
typedef void (*FakeTunerfeedStartFunction)(void);
// Bytes served so far.
typedef uint64_t (*FakeTunerfeedServedFunction)(void);
// The tuner goes away (non-zero) or comes back (0).
typedef void (*FakeTunerfeedUnplugFunction)(int unplugged);

#ifdef __cplusplus
}
#endif

#define FAKE_TUNERFEED_START "FakeTunerfeedStart"
#define FAKE_TUNERFEED_SERVED "FakeTunerfeedServed"
#define FAKE_TUNERFEED_UNPLUG "FakeTunerfeedUnplug"

// The configuration file the plug-in libraries read, beside them.
#define FAKE_TUNERFEED_CONFIG_FILE "fake_tunerfeed.cfg"
