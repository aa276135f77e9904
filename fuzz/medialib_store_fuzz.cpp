// Arbitrary bytes as each of the store's files, through a fresh store's
// loads and the reads of the folder list and the default playlist; then the
// saves that must cope with whatever the loads left.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "mlc/media_library_store.h"
#include "mls/settings/setting.h"

namespace {

// Takes every record and frees it at once.
class DroppingOwner : public IMediaStoreOwner {
public:
    // Records are freed as soon as they are handed over, so any use the store makes of them
    // afterwards shows up at once.
    void AddLocalMedia(tagLocalMedia* media, int32_t) override { delete media; }
    void PostAddDownload(tagChannelDownload* download, int32_t) override { delete download; }
    // Keeps only the first four playlists, so PlaylistNodes can offer the saves something; any
    // later playlist is freed when owned leaves scope.
    void AddPlaylist(tagPlaylist* playlist, int32_t) override {
        std::unique_ptr<tagPlaylist> owned(playlist);
        if (nodes_ < 4) {
            ++nodes_;
            playlists_[nodes_ - 1] = std::move(owned);
        }
    }
    plat::WString GetConfigPlaylistName() override { return config_; }
    void SetConfigPlaylistName(const plat::WString& name) override { config_ = name; }
    CCritSection& PlaylistLock() override { return lock_; }
    bool IsPlaylistMapEmpty() override { return nodes_ == 0; }
    // One reference per kept playlist, in arrival order, with the first member left null.
    std::vector<tagPlaylistNodeRef> PlaylistNodes() override {
        std::vector<tagPlaylistNodeRef> nodes;
        for (int i = 0; i < nodes_; ++i) {
            nodes.push_back({nullptr, playlists_[i].get()});
        }
        return nodes;
    }
    // The record is freed before the block that points to it.
    void PostPlaylistEntry(tagPlaylistEntryBlock* block) override {
        delete block->record;
        delete block;
    }
    void PostLoadPlaylist(plat::WString* name, MediaTreeItem) override { delete name; }

private:
    CCritSection lock_;
    plat::WString config_;
    std::unique_ptr<tagPlaylist> playlists_[4];
    // Number of filled slots in playlists_, from 0 to 4; IsPlaylistMapEmpty and PlaylistNodes rely
    // on it.
    int nodes_ = 0;
};

// Made once per process; every run writes over the same files inside it.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string path = "/tmp/vxt-fuzz-store-" + std::to_string(getpid()) + "-XXXXXX";
        if (mkdtemp(path.data()) == nullptr) {
            std::perror("scratch folder");
            std::exit(1);
        }
        return path;
    }();
    return folder;
}

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Set on every run, before the store is built, so each load looks in the scratch folder.
    theSetting.m_strDataFolder = plat::Utf8ToUtf16(Folder());
    DroppingOwner owner;
    CMediaLibraryStore store(&owner);
    // The same bytes go into every file, so one input reaches every loader.
    for (const char* name : {"/LocalMedia.xml", "/ChsDownload.xml", "/MediaDirs.xml",
                             "/PlayList_Config.xml", "/PlayList/Fuzz.xml"}) {
        WriteBytes(Folder() + name, data, size);
    }
    store.LoadLocalMedia();
    store.LoadDownloads();
    store.LoadPlaylists(1, 1);
    store.LoadPlaylist(u"Fuzz", nullptr);
    std::vector<plat::WString> dirs;
    store.GetMediaDirs(dirs);
    // Saves back whatever the loads left, damaged or empty.
    store.SaveMediaDirs(dirs);
    (void)store.GetDefaultPlaylist();

    // A minimal record built here, so the saves run on top of whatever state the loads produced.
    tagLocalMedia media;
    media.path = u"C:\\fuzz.avi";
    store.SaveLocalMedia(&media);
    store.SavePlaylistEntry(u"Fuzz", &media);
    tagChannelDownload download;
    download.address = u"zep://fuzz";
    store.SaveDownload(&download);
    return 0;
}
