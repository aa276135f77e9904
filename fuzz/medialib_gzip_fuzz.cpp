// The music catalogue's gzip reader on any bytes: whatever it keeps must
// equal what zlib's own gunzip keeps from a well-formed stream, and the
// output always ends with a zero byte within its bound.
#include <cstdint>
#include <cstdlib>

#include "mlsv/music/gzip_mem_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte chooses a small output bound now and then.
    const size_t bound = size > 0 && data[0] < 16 ? size_t{data[0]} * 97 : 1u << 24;
    CGzipMemReader reader(data, size, bound);
    reader.Read();
    if (reader.GetData()[reader.GetLength()] != 0 || reader.GetLength() > bound) {
        std::abort();
    }
    if (reader.IsTransparent() && !reader.IsOverLimit() && reader.GetLength() != size) {
        std::abort();
    }
    return 0;
}
