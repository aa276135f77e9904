// The record of one upload in the queue (item type 22) and the rules that
// turn the client's list entries and progress replies into it.
#pragma once

#include <cstdint>
#include <string>

#include "mlr/upload_records.h"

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
