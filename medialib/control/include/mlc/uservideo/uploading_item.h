// The record of one upload in the queue (item type 22) and the rules that
// turn the client's list entries and progress replies into it.
#pragma once

#include <cstdint>
#include <string>

// Until the shared record header arrives on this branch: the same record,
// field for field (mlr/upload_records.h).
#if __has_include("mlr/upload_records.h")
#include "mlr/upload_records.h"
#else
inline constexpr int32_t kUploadRunning = 1;
inline constexpr int32_t kUploadWaiting = 2;
inline constexpr int32_t kUploadPaused = 3;
inline constexpr int32_t kUploadVerifying = 5;
inline constexpr int32_t kUploadFailed = 6;

struct tagUploadingItem {
    std::u16string title;
    std::u16string filePath;  // the key towards the client and of the queue map
    int32_t state = 0;
    float speed = 0;  // bytes per second; 0 after a pause
    int64_t fileSize = 0;
    int64_t uploaded = 0;
    std::u16string errorText;
    int64_t uploadId = 0;
    float verifyProgress = 0;  // 0.0 to 1.0 while the file is verified
    std::u16string albumName;
    int64_t albumId = 0;
    std::u16string urlKey;
    std::u16string tags;  // separated by ";"
    std::u16string description;
    std::u16string infoText;  // lines separated by "\n" for the hover tip
};
#endif

// The reason shown for an entry the client lists as refused by the check.
inline constexpr char16_t kUploadCheckFailedText[] = u"检测失败，文件审核未通过";

// The state of a listed upload from its status bits: bit 0 uploading, then
// bit 1 paused, bit 2 waiting, bit 17 failed (the check refused the file);
// none of them: paused. `errorText` gets the reason of a failure.
int32_t UploadStateFromStatusBits(uint32_t bits, std::u16string* errorText);

// A listed upload or a progress reply is finished when its size is known
// and all of it was sent.
inline bool IsUploadFinished(int64_t fileSize, int64_t uploaded) {
    return fileSize > 0 && uploaded >= fileSize;
}

// The progress fraction a row shows: the verification value while verified,
// else sent bytes over size (0 for no size).
float UploadProgressFraction(const tagUploadingItem& item);
