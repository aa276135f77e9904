// Property archives are read from files and from byte values nested in other
// archives: loading must cope with any bytes, and whatever loads must store
// and load again to the same form.
#include <cstdint>
#include <cstdlib>

#include "tunerinput/property_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CPropertyArchive::ByteArray bytes(data, data + size);
    CPropertyArchive archive;
    if (!archive.LoadFromBytes(bytes)) {
        return 0;
    }
    CPropertyArchive::ByteArray saved;
    if (!archive.SaveToBytes(saved)) {
        std::abort();
    }
    CPropertyArchive again;
    CPropertyArchive::ByteArray resaved;
    if (!again.LoadFromBytes(saved) || !again.SaveToBytes(resaved) || resaved != saved) {
        std::abort();
    }
    return 0;
}
