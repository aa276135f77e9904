// Base32 texts come from torrents and from the media tree's stored hashes:
// decoding any text must stay inside the length the decoder reports.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mls/hash/base32.h"
#include "mls/hash/hash20.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto length = static_cast<uint32_t>(size);
    const uint32_t decoded = Base32DecodedLength(length);
    std::vector<uint8_t> out(decoded + 1, 0xA5);
    Base32Decode(text.data(), length, out.data());
    if (out[decoded] != 0xA5) {
        std::abort();  // wrote past the reported length
    }

    const CHash20 hash(text.c_str());  // stops at the first zero byte
    const CHash20 again(hash.ToString().c_str());
    if (!(again == hash)) {
        std::abort();
    }
    return 0;
}
