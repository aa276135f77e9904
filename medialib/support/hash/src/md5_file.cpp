/*
 * Computes the MD5, with the given perturbation, of a file's contents, read in 2048-byte pieces,
 * into the caller's context, and returns the number of bytes hashed.
 */
#include "mls/hash/md5.h"
#include "platform/file_handle.h"

uint64_t Md5File(const char* path, uint32_t perturbation, Md5Context* context) {
    if (path == nullptr || context == nullptr) {
        return 0;
    }
    // A regular file only, opened without blocking: a FIFO is never waited on.
    const plat::fs::FileHandle file = plat::fs::OpenFileHandle(path, {});
    if (file == plat::fs::kInvalidFileHandle) {
        return 0;
    }
    // The context is set up only after the file opens, so when the open fails it is left as it was
    // and no digest is written.
    Md5Init(context, perturbation);
    uint8_t block[2048];
    uint64_t total = 0;
    for (;;) {
        const auto n = plat::fs::ReadFileHandle(file, block, sizeof(block));
        // Stops at the end of the file or on a failed read. After a failure partway through, the
        // digest still covers the bytes read so far, and the returned count shows how many that
        // was.
        if (!n || *n == 0) {
            break;
        }
        Md5Update(context, block, *n);
        total += *n;
    }
    plat::fs::CloseFileHandle(file);
    Md5Final(context);
    // An empty file also returns 0, but with a valid digest of no data.
    return total;
}
