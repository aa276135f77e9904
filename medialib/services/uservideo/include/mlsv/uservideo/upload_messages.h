// How a receiver frees the user-video records that the media library's
// services post to the media tree window: WM_MTL_UPLOAD_ADD (a
// tagUploadDialogInfo), WM_MTL_UPLOAD_STATE (tagUploadState),
// WM_MTL_UPLOAD_PROGRESS (tagUploadProgress), WM_MTL_UPLOAD_LIST
// (tagUploadFileList); WM_MTL_CLIPCORE_LOADED carries none.
//
// Each record message carries a record made with `new` in wParam (lParam 0); from
// the post on, the window owns it and its handler deletes it. A receiver
// that drops such messages unhandled (a window going away, a test) frees
// them with FreeUploadMessageRecord.
#pragma once

#include "mlr/tree_messages.h"
#include "platform/ui/types.h"

// Deletes the record that `message` carries in `wParam`; nothing for other
// messages or a zero wParam. True when the message is one of the above.
bool FreeUploadMessageRecord(plat::ui::MessageId message, plat::ui::WParam wParam);
