// COM on a thread: started and stopped as a count per thread, as the
// system's code pairs its start and stop calls. Objects of the layer's COM
// services (shell links now) are made only on a thread that started COM.
#pragma once

#include "platform/error_codes.h"

namespace plat {

// Starts COM on the calling thread: S_OK for the first start, S_FALSE when
// it was started already (the count grows either way).
HResult CoInitialize();

// Takes back one start of the calling thread; a stop without a start is
// ignored.
void CoUninitialize();

// True while the calling thread has more starts than stops.
bool IsComInitialized();

}  // namespace plat
