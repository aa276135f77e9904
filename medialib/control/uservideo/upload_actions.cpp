/*
 * Maps upload states to the buttons a queue row shows and tree row types to their context menu
 * entries. Each button spec pairs a label with the command it sends and the image it draws; each
 * menu entry pairs a label carrying its accelerator with a command, and a null label with command
 * 0 stands for a separator. The functions keep no state and build a fresh vector on each call.
 */
#include "mlc/uservideo/upload_actions.h"

#include "mlc/uservideo/uploading_item.h"
#include "mlr/node_data.h"

namespace {

// The same four specs serve every state; only the pairing chosen in QueueRowButtons differs.
constexpr UploadButtonSpec kPause{u"暂停", kCmdUploadPause, kImagePauseButton};
constexpr UploadButtonSpec kStart{u"上传", kCmdUploadStart, kImageStartButton};
constexpr UploadButtonSpec kRetry{u"重试", kCmdUploadRetry, kImageRetryButton};
constexpr UploadButtonSpec kDelete{u"删除", kCmdUploadDelete, kImageDeleteButton};

// Offers collapse when the row is expanded and expand when it is not.
UploadMenuEntry ToggleEntry(bool expanded) {
    return expanded ? UploadMenuEntry{u"收起(&C)", kCmdUploadCollapse}
                    : UploadMenuEntry{u"展开(&E)", kCmdUploadExpand};
}

}  // namespace

// Running, waiting and verifying rows all get pause, paused rows get start, failed rows get retry,
// and each of these also gets delete; any other state gets no buttons.
std::vector<UploadButtonSpec> QueueRowButtons(int32_t state) {
    switch (state) {
        case kUploadRunning:
        case kUploadWaiting:
        case kUploadVerifying:
            return {kPause, kDelete};
        case kUploadPaused:
            return {kStart, kDelete};
        case kUploadFailed:
            return {kRetry, kDelete};
        default:
            return {};
    }
}

// The type picks the menu; state matters only for queue file rows and expanded only for the three
// folder rows.
std::vector<UploadMenuEntry> UploadMenuEntries(int32_t type, int32_t state, bool expanded) {
    const UploadMenuEntry refresh{u"刷新(&R)", kCmdUploadRefresh};
    const UploadMenuEntry myPage{u"查看我上传的视频(&S)", kCmdUploadMyPage};
    const UploadMenuEntry separator{nullptr, 0};
    switch (type) {
        case kNodeMyUploads:
            return {ToggleEntry(expanded), refresh, {u"上传视频(&U)", kCmdUploadVideo}, myPage};
        case kNodeUploading:
            return {ToggleEntry(expanded), refresh, {u"速度调节(&S)", kCmdUploadSpeed}};
        case kNodeUploaded:
            return {ToggleEntry(expanded), refresh, myPage};
        // The first entry follows the same state rules as QueueRowButtons; delete and properties
        // always follow, so an unknown state yields just those two.
        case kNodeUploadingFile: {
            std::vector<UploadMenuEntry> entries;
            switch (state) {
                case kUploadRunning:
                case kUploadWaiting:
                case kUploadVerifying:
                    entries.push_back({u"暂停(&P)", kCmdUploadPause});
                    break;
                case kUploadPaused:
                    entries.push_back({u"上传(&U)", kCmdUploadStart});
                    break;
                case kUploadFailed:
                    entries.push_back({u"重试(&R)", kCmdUploadRetry});
                    break;
                default:
                    break;
            }
            entries.push_back({u"删除(&D)", kCmdUploadDelete});
            entries.push_back({u"属性(&F)", kCmdUploadingProperties});
            return entries;
        }
        // Uploaded video rows ignore state and expanded; the two separators split playing, sharing
        // and removal.
        case kNodeUploadedVideo:
            return {{u"播放(&P)", kCmdUploadPlay},
                    {u"去网页播放(&V)", kCmdUploadOpenPage},
                    separator,
                    {u"复制播放地址(&C)", kCmdUploadCopyAddress},
                    {u"分享(&S)", kCmdUploadShare},
                    separator,
                    {u"仅从列表中删除(&D)", kCmdUploadDelete},
                    {u"属性(&F)", kCmdUploadedProperties}};
        default:  // "上传视频" and other rows: an empty menu
            return {};
    }
}
