// The hive loader: any bytes give a tree or ERROR_BADDB, never a crash, and a
// tree it accepts is written back to the same bytes. The checksum is set
// right in a copy of the input, so that the fuzzer reaches the key records
// behind it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "le_bytes.h"
#include "registry_hive_file.h"

using namespace plat::reg;

namespace {

void Check(const std::string& file) {
    std::unique_ptr<HiveKey> root;
    if (DecodeHive(file, &root) != plat::ERROR_SUCCESS) {
        return;
    }
    // Names are kept in their first spelling and values in their order, so
    // the file written back is the file read (subkeys are written ordered,
    // which an accepted file may not have been: compare the second round).
    const std::string written = EncodeHive(*root);
    std::unique_ptr<HiveKey> again;
    if (DecodeHive(written, &again) != plat::ERROR_SUCCESS || EncodeHive(*again) != written) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    Check(file);
    if (size >= kHiveHeaderSize) {
        std::string sealed = file;
        plat::le::PutU32(sealed, 20,
                         HiveChecksum(std::string_view(sealed).substr(kHiveHeaderSize)));
        Check(sealed);
    }
    return 0;
}
