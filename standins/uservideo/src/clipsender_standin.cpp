// Stand-in for the upload dialog library ClipSender.dll: logs its calls
// and, as its script says, reports a chosen file (type 0) or a state
// (type 1) on the bus as "clipsender" when the dialog is shown.
#include <filesystem>
#include <string>

#include "mlsv/bus/upload_records.h"
#include "mlsv/uservideo/user_video_exports.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "standin_support.h"
#include "uservideo_standin/standin_files.h"

using namespace uservideo_standin;

namespace {

// The one log every export writes to; its path stays empty until Open runs, so a Line before the
// first Open, such as UnInit without Init, writes nothing.
StandinLog g_log;

std::string Folder() {
    return StandinFolder("clipsender");
}

// Size of the file at `path`, or 0 when the path can't be made native or the size can't be read,
// as for a file that doesn't exist.
int64_t FileSize(const std::u16string& path) {
    std::error_code error;
    const auto native = plat::ToNativePathW(path);
    const auto size = native ? std::filesystem::file_size(*native, error) : 0;
    return error ? 0 : static_cast<int64_t>(size);
}

// Re-reads the script on every call and posts one bus message for each usable line, in file order;
// commands other than choose and state are passed over.
void Report() {
    for (const ScriptLine& line : ReadScript(Folder())) {
        const std::vector<std::string> parts = Split(line.rest, '|');
        if (line.command == "choose") {
            tagUploadDialogInfo dialog;
            // parts always has at least one element, since Split returns the whole text when there
            // is no separator, so a bare "choose" posts an empty path.
            dialog.filePath = plat::Utf8ToUtf16(parts[0]);
            dialog.title = plat::Utf8ToUtf16(parts.size() > 1 ? parts[1] : "video");
            dialog.fileSize = FileSize(dialog.filePath);
            // Type 0 from "clipsender" to "reelbox"; the result is -1 when the process has no bus,
            // and the log records it either way.
            const int32_t result = PostPayload(ProcessBus(), "clipsender", "reelbox", 0,
                                               EncodeRecord(WriteUploadDialogInfo, dialog));
            g_log.Line("posted choice " + parts[0] + " result " + std::to_string(result));
        } else if (line.command == "state" && parts.size() >= 2) {
            tagUploadState state;
            state.key = plat::Utf8ToUtf16(parts[0]);
            state.state = std::atoi(parts[1].c_str());
            state.message = plat::Utf8ToUtf16(parts.size() > 2 ? parts[2] : "");
            const int32_t result = PostPayload(ProcessBus(), "clipsender", "reelbox", 1,
                                               EncodeRecord(WriteUploadState, state));
            g_log.Line("posted state " + parts[0] + " result " + std::to_string(result));
        }
    }
}

// Null strings log as "(null)" and are not converted.
std::string Text(const char16_t* text) {
    return text != nullptr ? plat::Utf16ToUtf8(text) : "(null)";
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t Init() {
    g_log.Open(Folder());
    g_log.Line("Init");
    return 0;
}

__attribute__((visibility("default"))) int32_t UnInit() {
    g_log.Line("UnInit");
    return 0;
}

__attribute__((visibility("default"))) int32_t ShowUploadDialog(const char16_t* userId, int32_t x,
                                                                int32_t y, const char16_t** paths,
                                                                int32_t count) {
    // Opens the log itself so the call is logged even when Init was never called.
    g_log.Open(Folder());
    g_log.Line("ShowUploadDialog user=" + Text(userId) + " x=" + std::to_string(x) +
               " y=" + std::to_string(y) + " count=" + std::to_string(count) +
               (paths == nullptr ? " paths=null" : ""));
    for (int32_t i = 0; paths != nullptr && i < count; ++i) {
        g_log.Line("path " + Text(paths[i]));
    }
    // Posts only after the call and its paths are logged, so the log shows the call before
    // anything it causes.
    Report();
    return 0;
}

__attribute__((visibility("default"))) int32_t SetUploadFileType(const char16_t* fileTypes) {
    g_log.Open(Folder());
    g_log.Line("SetUploadFileType " + Text(fileTypes));
    return 0;
}

}  // extern "C"

// Compile-time checks that these exports keep the exact pointer types the caller's header declares
// for them.
static_assert(std::is_same_v<decltype(&ShowUploadDialog), ClipSenderShowUploadDialogFunc>);
static_assert(std::is_same_v<decltype(&SetUploadFileType), ClipSenderSetUploadFileTypeFunc>);
static_assert(std::is_same_v<decltype(&Init), ClipSenderInitFunc>);
