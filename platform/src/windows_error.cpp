/*
 * Translates a POSIX errno into the Windows-style error code the layer reports. Several errnos
 * share one code, 0 stays 0, and any errno not listed becomes kErrorGenFailure.
 */
#include "platform/windows_error.h"

#include <cerrno>

namespace plat {

uint32_t WindowsErrorFromErrno(int error) {
    switch (error) {
        case 0:
            return 0;
        case ENOENT:
            return kErrorFileNotFound;
        case ENOTDIR:
            return kErrorPathNotFound;
        case EMFILE:
        case ENFILE:
            return kErrorTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
            return kErrorAccessDenied;
        case ENOMEM:
        case EFBIG:
            return kErrorNotEnoughMemory;
        case EINVAL:
        case EBADF:
            return kErrorInvalidParameter;
        case EPIPE:
            return kErrorNoData;
        case ENOSPC:
            return kErrorDiskFull;
        case ENOEXEC:
        case ELIBBAD:
        case EISDIR:
            return kErrorBadExeFormat;
        case EEXIST:
            return kErrorAlreadyExists;
        case ENAMETOOLONG:
            return kErrorFilenameTooLong;
        default:
            return kErrorGenFailure;
    }
}

}  // namespace plat
