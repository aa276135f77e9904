#include <cstdio>

#include "mls/hash/md5.h"
#include "platform/files.h"

uint64_t Md5File(const char* path, uint32_t perturbation, Md5Context* context) {
    if (path == nullptr || context == nullptr) {
        return 0;
    }
    FILE* file = plat::fs::Open(path, "rb");
    if (file == nullptr) {
        return 0;
    }
    Md5Init(context, perturbation);
    uint8_t block[2048];
    uint64_t total = 0;
    size_t n;
    do {
        n = std::fread(block, 1, sizeof(block), file);
        Md5Update(context, block, n);
        total += n;
    } while (n == sizeof(block));
    std::fclose(file);
    Md5Final(context);
    return total;
}
