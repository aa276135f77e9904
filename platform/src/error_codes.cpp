/*
 * Translates an errno value into the nearest Win32 error. Several errnos share one code, and any
 * unlisted value returns the caller's fallback, so each call site picks its own default.
 */
#include "platform/error_codes.h"

#include <cerrno>

namespace plat {

LStatus Win32ErrorFromErrno(int error, LStatus otherwise) {
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        // For example, writing on a read-only mount (EROFS) answers ERROR_ACCESS_DENIED, the same
        // as a missing permission.
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case ENOTSUP:
            return ERROR_NOT_SUPPORTED;
        case ETIMEDOUT:
            return ERROR_TIMEOUT;
        default:
            return otherwise;
    }
}

}  // namespace plat
