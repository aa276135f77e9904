/*
 * Turns status bits into an upload state, and an upload item into a fraction of its progress.
 */
#include "mlc/uservideo/uploading_item.h"

int32_t UploadStateFromStatusBits(uint32_t bits, std::u16string* errorText) {
    // Bits are checked from bit 0 up and the first match wins, so bits 0 and 17 together give
    // running and leave errorText untouched.
    if (bits & (1u << 0)) {
        return kUploadRunning;
    }
    if (bits & (1u << 1)) {
        return kUploadPaused;
    }
    if (bits & (1u << 2)) {
        return kUploadWaiting;
    }
    if (bits & (1u << 17)) {
        if (errorText != nullptr) {
            *errorText = kUploadCheckFailedText;
        }
        return kUploadFailed;
    }
    return kUploadPaused;
}

float UploadProgressFraction(const tagUploadingItem& item) {
    if (item.state == kUploadVerifying) {
        return item.verifyProgress;
    }
    // A zero or negative size gives 0 instead of a division; 512 of 2048 bytes gives 0.25.
    if (item.fileSize <= 0) {
        return 0;
    }
    return static_cast<float>(static_cast<double>(item.uploaded) /
                              static_cast<double>(item.fileSize));
}
