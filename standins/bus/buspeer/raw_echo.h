// A plain socket that answers each request of a fixed size with a reply of
// a fixed size: the floor a benchmark measures the bus against, served by
// the same process as the bus's modules.
#pragma once

#include <string>

#include "peer_script.h"

// Binds the socket and serves it on a thread of its own for the rest of
// the process's life; false when it cannot bind.
bool StartRawEcho(const RawEcho& echo);
