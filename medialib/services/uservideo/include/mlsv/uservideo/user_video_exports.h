/* The exports of the player package's user-video client (clipcore.dll)
 * and upload dialog (ClipSender.dll) as the control calls them. Results
 * are not looked at. Texts are zero-terminated UTF-16; the path array
 * belongs to the caller and lives only during the call. */
#ifndef MLSV_USERVIDEO_USER_VIDEO_EXPORTS_H
#define MLSV_USERVIDEO_USER_VIDEO_EXPORTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* clipcore.dll: starts and ends the client, which answers on the bus as
 * "orvclipcore". */
#define CLIPCORE_EXPORT_INITIALIZE "initialize"
#define CLIPCORE_EXPORT_UNINITIALIZE "uninitialize"
typedef int32_t (*ClipcoreInitializeFunc)(void);
typedef int32_t (*ClipcoreUninitializeFunc)(void);

/* ClipSender.dll: the upload dialog, which reports on the bus as
 * "clipsender". */
#define CLIPSENDER_EXPORT_SHOW_UPLOAD_DIALOG "ShowUploadDialog"
#define CLIPSENDER_EXPORT_INIT "Init"
#define CLIPSENDER_EXPORT_UNINIT "UnInit"
#define CLIPSENDER_EXPORT_SET_UPLOAD_FILE_TYPE "SetUploadFileType"
/* The dialog's top-left corner at (x, y) on the screen; `paths` (NULL
 * when `count` is 0) are the files already uploaded or queued. */
typedef int32_t (*ClipSenderShowUploadDialogFunc)(const char16_t* userId, int32_t x, int32_t y,
                                                  const char16_t** paths, int32_t count);
typedef int32_t (*ClipSenderInitFunc)(void);
typedef int32_t (*ClipSenderUnInitFunc)(void);
typedef int32_t (*ClipSenderSetUploadFileTypeFunc)(const char16_t* fileTypes);

#ifdef __cplusplus
}
#endif

#endif /* MLSV_USERVIDEO_USER_VIDEO_EXPORTS_H */
