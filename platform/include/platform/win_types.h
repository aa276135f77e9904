// The integer boolean that interfaces of the system answer with: BOOL, with
// TRUE (1) and FALSE (0). Any non-zero BOOL counts as true. The two names are
// macros, as other C libraries of the suite (glib) define them with the same
// values and the same guards.
#pragma once

#include <cstdint>

namespace plat {
using BOOL = int32_t;
}

#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif
