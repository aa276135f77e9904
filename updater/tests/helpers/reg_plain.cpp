// A library that loads but has no registration export.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t PlainExport() {
    return 42;
}
