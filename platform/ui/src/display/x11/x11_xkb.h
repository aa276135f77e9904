// xcb's XKB header, which names a field `explicit`, in a C++ translation unit.
#pragma once

#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
