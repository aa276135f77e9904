// A library for the loader's tests: it says which copy of it was loaded.
#include <cstring>

extern "C" __attribute__((visibility("default"))) int TinyLibraryMark() {
    return TINY_LIBRARY_MARK;
}
