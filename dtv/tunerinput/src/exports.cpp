// Tunerfeed.dll's one export.
#include "dtv/kqz_contract.h"
#include "kqz_descriptors.h"

// A null argument returns 0 with nothing created, and a failed allocation leaves the output null.
// Every path returns 0.
extern "C" __attribute__((visibility("default"))) int32_t GetDllDescriptor(
    CKqzDllDecriptor** descriptor) {
    if (descriptor == nullptr) {
        return 0;
    }
    try {
        *descriptor = new CKqzDllDecriptorSample;
    } catch (...) {
        *descriptor = nullptr;
    }
    return 0;
}
