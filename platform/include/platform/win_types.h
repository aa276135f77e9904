// Base types that components keep in their own interfaces, with the meaning
// they had on Windows: BOOL is a 32-bit integer whose success value is any
// non-zero number, TRUE is 1 and FALSE is 0.
#pragma once

#include <cstdint>

using BOOL = int32_t;
namespace plat {
using ::BOOL;
}

// Other libraries (GLib) define the same two macros with the same values.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
