// What the rows of the user-video branch offer: the item buttons drawn in
// a row, the context menus, and the command ids both use.
#pragma once

#include <cstdint>
#include <vector>

// Commands of the branch's buttons and menus.
enum UploadCommand : int32_t {
    kCmdUploadVideo = 1200,
    kCmdUploadStart = 1201,
    kCmdUploadDelete = 1203,
    kCmdUploadPlay = 1204,
    kCmdUploadPause = 1205,
    kCmdUploadRetry = 1206,
    kCmdUploadExpand = 1207,
    kCmdUploadCollapse = 1208,
    kCmdUploadRefresh = 1209,
    kCmdUploadingProperties = 1210,
    kCmdUploadedProperties = 1211,
    kCmdUploadOpenPage = 1212,
    kCmdUploadCopyAddress = 1213,
    kCmdUploadShare = 1214,
    kCmdUploadMyPage = 1215,
    kCmdUploadSpeed = 1216,
};

// Skin images (PNG resource ids) of the branch.
inline constexpr int kImageUploadVideoButton = 264;
inline constexpr int kImageDeleteButton = 265;
inline constexpr int kImagePauseButton = 267;
inline constexpr int kImageStartButton = 268;
inline constexpr int kImageRetryButton = 280;

// One button of a row: label, command and skin image.
struct UploadButtonSpec {
    const char16_t* text;
    int32_t command;
    int image;
};

// The "上传视频" row's one button.
inline constexpr UploadButtonSpec kUploadVideoButton{u"上传视频", kCmdUploadVideo,
                                                     kImageUploadVideoButton};

// The buttons of a queue row in `state`, in order; none for unknown states.
std::vector<UploadButtonSpec> QueueRowButtons(int32_t state);

// One context-menu entry; a separator has command 0 and no text.
struct UploadMenuEntry {
    const char16_t* text;
    int32_t command;
    bool IsSeparator() const { return command == 0; }
};

// The context menu of a branch row of item `type` (18 to 25); `state` is
// the queue row's upload state, `expanded` whether a folder row is open.
std::vector<UploadMenuEntry> UploadMenuEntries(int32_t type, int32_t state, bool expanded);
