/*
 * Keeps one process-wide thumbnail provider, which InstallThumbnailProvider replaces under a
 * mutex. ExtractShellThumbnail checks its out pointer, COM, that the folder is a directory and
 * that folder plus name exists. It then calls a copy of the installed provider and makes the
 * result consistent: success always comes with a picture and failure never does.
 */
#include "platform/com/shell_thumbnail.h"

#include <mutex>
#include <utility>

#include "platform/com/apartment.h"
#include "platform/files.h"

namespace plat::com {
namespace {

std::mutex g_providerLock;
ThumbnailProvider g_provider;

// Returns a copy so the provider runs without the lock held, and a concurrent install does not
// affect a call already under way.
ThumbnailProvider CurrentProvider() {
    std::lock_guard<std::mutex> lock(g_providerLock);
    return g_provider;
}

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

}  // namespace

void InstallThumbnailProvider(ThumbnailProvider provider) {
    std::lock_guard<std::mutex> lock(g_providerLock);
    g_provider = std::move(provider);
}

HResult ExtractShellThumbnail(WStringView folder, WStringView name, const ThumbnailOptions& options,
                              BitmapPtr* picture) {
    if (picture == nullptr) {
        return E_POINTER;
    }
    *picture = nullptr;
    if (!IsComInitialized()) {
        return CO_E_NOTINITIALIZED;
    }
    const auto folderInfo = fs::Stat(folder);
    if (folder.empty() || !folderInfo || !folderInfo->isDirectory) {
        return HResultFromWin32(ERROR_PATH_NOT_FOUND);
    }
    ThumbnailRequest request{WString(folder), options};
    // Adds a backslash unless the folder already ends in either separator: C:\pics and a.png give
    // C:\pics\a.png, while C:/pics/ is joined as is.
    if (!IsSeparator(request.path.back())) {
        request.path += u'\\';
    }
    request.path += name;
    if (name.empty() || !fs::Stat(request.path)) {
        return HResultFromWin32(ERROR_FILE_NOT_FOUND);
    }
    const ThumbnailProvider provider = CurrentProvider();
    if (!provider) {
        return E_NOINTERFACE;
    }
    const HResult result = provider(request, picture);
    // A provider that reports success without a picture is treated as E_FAIL.
    if (Succeeded(result) && *picture == nullptr) {
        return E_FAIL;
    }
    if (Failed(result)) {
        *picture = nullptr;
    }
    return result;
}

}  // namespace plat::com
