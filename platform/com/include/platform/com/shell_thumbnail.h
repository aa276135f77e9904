// The shell's picture of a file, as the image extractor of a shell folder's
// item made it: the media library asks for a still of a video this way.
//
// The layer makes no pictures of its own. A provider that the process
// installs makes them (tests install a fake one); with none installed the
// shell answers that the extractor interface is not available, as a shell
// without a thumbnail handler for the file's type did.
//
// Safe from any thread; the provider is called without a lock held.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/codepage.h"
#include "platform/error_codes.h"
#include "platform/ui/gdi.h"
#include "platform/ui/types.h"

namespace plat::com {

using ui::BitmapPtr;
using ui::Size;

// Extraction flags, with the original values.
inline constexpr uint32_t IEIFLAG_ASYNC = 0x0001;
inline constexpr uint32_t IEIFLAG_CACHE = 0x0002;
inline constexpr uint32_t IEIFLAG_ASPECT = 0x0004;
inline constexpr uint32_t IEIFLAG_OFFLINE = 0x0008;

struct ThumbnailOptions {
    Size size;                 // the picture's size (with IEIFLAG_ASPECT, the box it fits)
    uint32_t colorDepth = 32;  // bits per pixel
    uint32_t flags = 0;        // IEIFLAG_...
    uint32_t priority = 0;
};

// What a provider is asked: the item's full path (its folder and name
// joined) and the caller's options.
struct ThumbnailRequest {
    WString path;
    ThumbnailOptions options;
};

// Sets *picture and answers S_OK, or answers a failure.
using ThumbnailProvider =
    std::function<HResult(const ThumbnailRequest& request, BitmapPtr* picture)>;

// Replaces the provider; an empty function removes it.
void InstallThumbnailProvider(ThumbnailProvider provider);

// The picture of the entry `name` of the folder `folder` (a Windows-form
// path, with or without its trailing backslash). COM must be started on the
// calling thread (platform/com/apartment.h). Answers:
//   S_OK                 *picture holds the provider's picture;
//   CO_E_NOTINITIALIZED  COM was not started;
//   HResultFromWin32(ERROR_PATH_NOT_FOUND / ERROR_FILE_NOT_FOUND)
//                        the folder, or the entry in it, is not there;
//   E_NOINTERFACE        no provider is installed;
//   otherwise what the provider answered (E_FAIL for a success without a
//   picture).
HResult ExtractShellThumbnail(WStringView folder, WStringView name, const ThumbnailOptions& options,
                              BitmapPtr* picture);

}  // namespace plat::com
