// A stand-in for the media tree window: records what the finder hands it,
// with the window's rules for known paths (a second record of a file, in
// any spelling, is freed; case twins are two files), its categories, the
// store's folder list and load states.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mlsv/media/media_finder_owner.h"

class FakeFinderOwner : public IMediaFinderOwner {
public:
    FakeFinderOwner();
    ~FakeFinderOwner() override;

    bool IsKnownMediaPath(const plat::WString& path) override;
    void VisitCategories(const std::function<bool(const plat::WString&)>& visit) override;
    void AddLocalMedia(tagLocalMedia* record, int32_t fromStore) override;
    void AddMediaToPlaylist(const plat::WString& path, MediaTreeItem playlist,
                            int32_t code) override;
    MediaTreeItem GetConfigPlaylistItem() override;
    tagPlaylist* GetPlaylistOfItem(MediaTreeItem item) override;
    int32_t GetLocalMediaLoadState() override { return localMediaState; }
    int32_t GetPlaylistsLoadState() override { return playlistsState; }
    void WithMediaDirs(const std::function<void(CMediaFolderList&)>& use) override;
    void LoadMediaDirs() override;
    void SaveMediaDirs() override;
    uint32_t GetEngineThreadId() override { return engineThreadId; }
    void PostInfoBarText(const plat::WString& text) override;
    void PostScanFinished() override;
    plat::WString GetDataFolder() override { return dataFolder; }

    // Test side.
    void AddCategory(const plat::WString& name);
    // The records taken, in order (the fake owns them).
    std::vector<const tagLocalMedia*> Added();
    std::vector<std::string> AddedPaths();  // UTF-8
    std::vector<std::string> InfoTexts();
    struct PlaylistAdd {
        plat::WString path;
        MediaTreeItem playlist;
        int32_t code;
    };
    std::vector<PlaylistAdd> PlaylistAdds();
    // Waits (real time, at most `ms`) for the n-th end of a scan.
    bool WaitScanFinished(int count, int ms);
    bool WaitPlaylistAdds(size_t count, int ms);
    void SetConfigPlaylist(const plat::WString& name);

    std::atomic<int32_t> localMediaState{2};
    std::atomic<int32_t> playlistsState{2};
    std::atomic<uint32_t> engineThreadId{0};
    plat::WString dataFolder;
    // What LoadMediaDirs reads, and what SaveMediaDirs wrote last.
    std::vector<plat::WString> storedDirs;
    std::vector<plat::WString> savedDirs;
    int loads = 0;
    int saves = 0;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // A path is known as spelled, or as another spelling of the same file.
    bool KnownLocked(const plat::WString& path);
    std::map<plat::WString, std::unique_ptr<tagLocalMedia>> paths_;
    std::map<plat::WString, std::vector<plat::WString>> spellings_;  // by lower-cased path
    std::vector<const tagLocalMedia*> order_;
    std::map<plat::WString, int> categories_;
    CMediaFolderList dirs_;
    std::vector<std::string> infoTexts_;
    std::vector<PlaylistAdd> playlistAdds_;
    int scansFinished_ = 0;
    std::unique_ptr<tagPlaylist> configPlaylist_;
};
