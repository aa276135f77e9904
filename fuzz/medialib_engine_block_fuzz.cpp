// The engine's heap blocks: the first byte chooses the kind (download,
// progress, size, file progress), the rest is the block, allocated on the
// process heap at exactly its size as the engine would.
#include <cstdint>
#include <cstring>

#include "mlsv/engine/engine_blocks.h"
#include "platform/process_heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t kind = data[0] % 4;
    const size_t length = size - 1;
    void* block = plat::HeapAlloc(plat::GetProcessHeap(), 0, length);
    if (length != 0) {
        std::memcpy(block, data + 1, length);
    }
    const size_t blockSize = plat::HeapSize(plat::GetProcessHeap(), 0, block);
    switch (kind) {
        case 0:
            delete MakeDownloadRecord(block, blockSize);
            break;
        case 1:
            delete MakeProgressRecord(block, blockSize);
            break;
        case 2:
            delete MakeSizeRecord(block, blockSize);
            break;
        default:
            delete[] MakeBtProgressCopy(block, blockSize);
            break;
    }
    plat::HeapFree(plat::GetProcessHeap(), 0, block);
    return 0;
}
