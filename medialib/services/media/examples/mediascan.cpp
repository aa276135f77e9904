// mediascan <folder>: scans a folder as the media library's finder does and
// prints one line per file it adds: path, Name, Genera, author, title and
// Duration, separated by tabs, in UTF-8. It ends with the scan.
//
// The tags are read by the Windows Media runtime in the system folder; when
// none is there, the copy built beside this program is put there first, as
// the player package's setup would.
#include <limits.h>
#include <stdlib.h>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>

#include "mlsv/media/disk_media_finder.h"
#include "mlsv/media/media_info.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/paths.h"

namespace {

using plat::WString;

class PrintingOwner : public IMediaFinderOwner {
public:
    bool IsKnownMediaPath(const WString& path) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_.count(path) != 0;
    }
    void VisitCategories(const std::function<bool(const WString&)>& visit) override {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [name, count] : categories_) {
            if (visit(name)) {
                return;
            }
        }
    }
    void AddLocalMedia(tagLocalMedia* record, int32_t) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (paths_.insert({record->path, 1}).second) {
            ++categories_[record->genera];
            std::printf(
                "%s\t%s\t%s\t%s\t%s\t%s\n", plat::Utf16ToUtf8(record->path).c_str(),
                plat::Utf16ToUtf8(record->name).c_str(), plat::Utf16ToUtf8(record->genera).c_str(),
                plat::Utf16ToUtf8(record->author).c_str(), plat::Utf16ToUtf8(record->title).c_str(),
                plat::Utf16ToUtf8(record->duration).c_str());
            std::fflush(stdout);
        }
        delete record;
    }
    void AddMediaToPlaylist(const WString&, MediaTreeItem, int32_t) override {}
    MediaTreeItem GetConfigPlaylistItem() override { return nullptr; }
    tagPlaylist* GetPlaylistOfItem(MediaTreeItem) override { return nullptr; }
    int32_t GetLocalMediaLoadState() override { return 0; }
    int32_t GetPlaylistsLoadState() override { return 0; }
    void WithMediaDirs(const std::function<void(CMediaFolderList&)>& use) override {
        std::lock_guard<std::mutex> lock(mutex_);
        use(dirs_);
    }
    void LoadMediaDirs() override {}
    void SaveMediaDirs() override {}
    uint32_t GetEngineThreadId() override { return 0; }
    void PostInfoBarText(const WString&) override {}
    void PostScanFinished() override {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        done_.notify_all();
    }
    WString GetDataFolder() override { return plat::GetAppDataFolderW() + u"\\zorbiant\\Reelbox"; }
    void WaitForEnd() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return finished_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::map<WString, int> paths_;
    std::map<WString, int> categories_;
    CMediaFolderList dirs_;
};

void EnsureRuntime() {
    const std::string installed = plat::GetSystemDirectoryA() + "\\WMVCORE.DLL";
    if (plat::fs::Exists(installed)) {
        return;
    }
    const std::string program = plat::GetModuleFileNameA();
    const std::string beside = program.substr(0, program.rfind('\\') + 1) + "WMVCORE.DLL";
    if (!plat::fs::CopyFile(beside, installed, true)) {
        std::fprintf(stderr, "mediascan: no Windows Media runtime; tags are not read\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mediascan <folder>\n");
        return 2;
    }
    EnsureRuntime();
    // A Windows-form folder is taken as it stands, a Linux one made absolute.
    char real[PATH_MAX];
    const WString folder = argv[1][0] != '\0' && argv[1][1] == ':' ? plat::Utf8ToUtf16(argv[1])
                           : realpath(argv[1], real) != nullptr    ? plat::ToWindowsPathW(real)
                                                                   : plat::Utf8ToUtf16(argv[1]);
    PrintingOwner owner;
    {
        CDiskMediaFinder finder(&owner);
        finder.StartScan(folder.c_str());
        owner.WaitForEnd();
        finder.EndScan();
    }
    FreeWmvCore();
    return 0;
}
