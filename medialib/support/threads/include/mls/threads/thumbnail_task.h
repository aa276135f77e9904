// CThumbNailTask: a task for the timed task queue that makes a still picture
// of a video file and stores it as a BMP file. The picture comes from an
// outside frame grabber when one is given and succeeds, else from the
// shell's thumbnail of the file (platform/com/shell_thumbnail.h).
//
// The BMP file has no colour table: it always holds 24-bit pixels, also on
// a display of 8 bits or fewer, whose palette pixels it could not describe.
#pragma once

#include <cstdint>

#include "mls/threads/task_queue.h"
#include "platform/codepage.h"
#include "platform/error_codes.h"
#include "platform/ui/gdi.h"

// An outside frame grabber: takes the picture at `position` (a fraction of
// the video's length) of `videoPath` into the BMP file `picturePath`, both
// in the ANSI code page. Non-zero on success.
using ThumbnailCaptureFunc = int (*)(const char* videoPath, float position,
                                     const char* picturePath);

class CThumbNailTask : public CTaskObjectBase {
public:
    // Due at once: the due tick is the tick count now.
    CThumbNailTask();

    // Does nothing when a path is empty, the video is missing or the picture
    // exists already; otherwise tries the grabber, then the shell.
    void Run() override;

    // The shell's 200 x 150 picture of the file (32 bits, kept in
    // proportion). COM must be started on the calling thread.
    plat::HResult GetShellThumbnail(const plat::WString& videoPath, plat::ui::BitmapPtr* bitmap);
    // Writes the bitmap as an uncompressed bottom-up BMP file, replacing
    // any file of that name. FALSE for no bitmap, an empty path or a file
    // that cannot be created.
    BOOL SaveBitmap(const plat::ui::BitmapPtr& bitmap, const plat::WString& picturePath);

    plat::WString m_strVideoPath;
    plat::WString m_strPicturePath;
    ThumbnailCaptureFunc m_pfnCapture = nullptr;
};
