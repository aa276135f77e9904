// The private window messages by which the media library's services hand
// user-video records to the media tree window, and how a receiver frees
// them.
//
// Each message carries a record made with `new` in wParam (lParam 0); from
// the post on, the window owns it and its handler deletes it. A receiver
// that drops such messages unhandled (a window going away, a test) frees
// them with FreeUploadMessageRecord.
#pragma once

#include "platform/ui/types.h"

// tagUploadDialogInfo: the upload dialog's choice of a file.
inline constexpr plat::ui::MessageId WM_MTL_UPLOAD_ADD = 0x7400;
// tagUploadState: an upload's state.
inline constexpr plat::ui::MessageId WM_MTL_UPLOAD_STATE = 0x7401;
// tagUploadProgress: an upload's progress.
inline constexpr plat::ui::MessageId WM_MTL_UPLOAD_PROGRESS = 0x7402;
// tagUploadFileList: the user-video client's whole upload list.
inline constexpr plat::ui::MessageId WM_MTL_UPLOAD_LIST = 0x7403;
// No record: the user-video client is loaded and initialised.
inline constexpr plat::ui::MessageId WM_MTL_CLIPCORE_LOADED = 0x740D;

// Deletes the record that `message` carries in `wParam`; nothing for other
// messages or a zero wParam. True when the message is one of the above.
bool FreeUploadMessageRecord(plat::ui::MessageId message, plat::ui::WParam wParam);
