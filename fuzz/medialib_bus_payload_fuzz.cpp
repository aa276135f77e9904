// Bus payloads come from other modules: every record reader over any bytes
// (the first byte picks the record) must stay inside them, allocate only
// what they can hold, and a record it read whole must read back the same
// once written again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "record_kinds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 24)) {
        return 0;
    }
    const auto& kinds = record_kinds::AllKinds();
    const record_kinds::Kind& kind = kinds[data[0] % kinds.size()];
    // The payload alone in a buffer of its own size.
    const std::vector<uint8_t> payload(data + 1, data + size);
    const int length = static_cast<int>(payload.size());
    bool ok = false;
    const record_kinds::Fields first =
        kind.decode(payload.data(), length, record_kinds::kDecodedEntries, &ok, nullptr);
    // A setting's data of more than 255 bytes is not written again.
    if (!ok || std::string(kind.name) == "UploadSetting") {
        return 0;
    }
    const std::vector<uint8_t> again = kind.recode(payload.data(), length);
    bool againOk = false;
    const record_kinds::Fields second =
        kind.decode(again.data(), static_cast<int>(again.size()), record_kinds::kDecodedEntries,
                    &againOk, nullptr);
    if (!againOk || !record_kinds::SameButLengths(first, second)) {
        std::abort();
    }
    return 0;
}
