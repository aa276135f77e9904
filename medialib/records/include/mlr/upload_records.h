// The record of one row of the upload queue (node type 22). The row's node
// data owns it: the upload queue makes it when the row is added and deletes
// it when the row goes; the property dialog works on a copy. A new record
// has empty texts and every number 0.
#pragma once

#include <cstdint>

#include "platform/codepage.h"

// Upload states of tagUploadingItem::state.
inline constexpr int32_t kUploadRunning = 1;
inline constexpr int32_t kUploadWaiting = 2;
inline constexpr int32_t kUploadPaused = 3;
inline constexpr int32_t kUploadVerifying = 5;  // a row added from the upload dialog
inline constexpr int32_t kUploadFailed = 6;

struct tagUploadingItem {
    plat::WString title;       // the row's text
    plat::WString filePath;    // the local file: the upload's key; never empty for a row
    int32_t state = 0;         // 1 to 6 above; 0 in a new record
    float speed = 0;           // bytes per second from the progress poll; 0 after a pause
    int64_t fileSize = 0;      // bytes
    int64_t uploaded = 0;      // bytes sent so far
    plat::WString errorText;   // why the upload failed (state 6)
    int64_t uploadId = 0;      // the client's id of the upload
    float verifyProgress = 0;  // 0.0 to 1.0 while verifying (state 5)
    plat::WString albumName;
    int64_t albumId = 0;
    plat::WString urlKey;  // key of the video's page on the site
    plat::WString tags;    // separated by ";"
    plat::WString description;
    plat::WString
        infoText;  // lines separated by "\n" from the progress poll; the hover tip shows them
};
