/*
 * Frees the record that a posted upload message carries in its wParam, choosing the record type by
 * message id. It returns whether the id is one of the upload messages. WM_MTL_CLIPCORE_LOADED
 * carries no record, and unknown ids leave wParam alone.
 */
#include "mlsv/uservideo/upload_messages.h"

#include "mlsv/bus/upload_records.h"

bool FreeUploadMessageRecord(plat::ui::MessageId message, plat::ui::WParam wParam) {
    switch (message) {
        case WM_MTL_UPLOAD_ADD:
            delete reinterpret_cast<tagUploadDialogInfo*>(wParam);
            return true;
        case WM_MTL_UPLOAD_STATE:
            delete reinterpret_cast<tagUploadState*>(wParam);
            return true;
        case WM_MTL_UPLOAD_PROGRESS:
            delete reinterpret_cast<tagUploadProgress*>(wParam);
            return true;
        case WM_MTL_UPLOAD_LIST:
            delete reinterpret_cast<tagUploadFileList*>(wParam);
            return true;
        case WM_MTL_CLIPCORE_LOADED:
            return true;
        default:
            return false;
    }
}
