#include "mlc/uservideo/uploading_item.h"

int32_t UploadStateFromStatusBits(uint32_t bits, std::u16string* errorText) {
    if (bits & (1u << 0)) {
        return kUploadStateUploading;
    }
    if (bits & (1u << 1)) {
        return kUploadStatePaused;
    }
    if (bits & (1u << 2)) {
        return kUploadStateWaiting;
    }
    if (bits & (1u << 17)) {
        if (errorText != nullptr) {
            *errorText = kUploadCheckFailedText;
        }
        return kUploadStateFailed;
    }
    return kUploadStatePaused;
}

float UploadProgressFraction(const tagUploadingItem& item) {
    if (item.state == kUploadStateVerifying) {
        return item.verifyProgress;
    }
    if (item.fileSize <= 0) {
        return 0;
    }
    return static_cast<float>(static_cast<double>(item.uploadedBytes) /
                              static_cast<double>(item.fileSize));
}
