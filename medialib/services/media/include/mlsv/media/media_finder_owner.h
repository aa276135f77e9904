// What the local media finder needs of the media tree window that owns it:
// the window's path and category maps (read under its list lock), its add
// calls, the default playlist, the store's media folder list and load
// states, the engine message thread and the info bar.
//
// Every call may come from the finder's add thread or scan thread, so the
// window implements each one safe for any thread; tests use a fake.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "mlr/store_records.h"
#include "mlsv/media/media_folder_list.h"
#include "platform/codepage.h"

class IMediaFinderOwner {
public:
    virtual ~IMediaFinderOwner() = default;

    // True when the window's path map holds the file at `path` (under its
    // list lock), in this spelling or another case of it; case twins on
    // disk are two files.
    virtual bool IsKnownMediaPath(const plat::WString& path) = 0;
    // Calls `visit` with each category name of the window's category map, in
    // the map's order, all under the list lock, until `visit` returns true.
    virtual void VisitCategories(const std::function<bool(const plat::WString& name)>& visit) = 0;
    // Hands a new record to the window, which owns it from then on (and
    // frees it when its path turns out to be known).
    virtual void AddLocalMedia(tagLocalMedia* record, int32_t fromStore) = 0;
    // Adds a file to a playlist with an entry code (2 queued, 3 queued to play).
    virtual void AddMediaToPlaylist(const plat::WString& path, MediaTreeItem playlist,
                                    int32_t code) = 0;
    // The default playlist's node and its record; null while there is none.
    virtual MediaTreeItem GetConfigPlaylistItem() = 0;
    virtual tagPlaylist* GetPlaylistOfItem(MediaTreeItem item) = 0;

    // Load states of the store's local media and playlists: 0 not loaded,
    // 1 started, 2 loaded (0 while there is no store).
    virtual int32_t GetLocalMediaLoadState() = 0;
    virtual int32_t GetPlaylistsLoadState() = 0;
    // The store's media folder list, lent to `use` under the list's lock;
    // reading it from its file and saving it take the same lock.
    virtual void WithMediaDirs(const std::function<void(CMediaFolderList& dirs)>& use) = 0;
    virtual void LoadMediaDirs() = 0;
    virtual void SaveMediaDirs() = 0;

    // The engine message thread's id, for the playlist load request.
    virtual uint32_t GetEngineThreadId() = 0;
    // Shows a text in the info bar (an empty one hides it), from any thread.
    virtual void PostInfoBarText(const plat::WString& text) = 0;
    // Posts WM_MTL_SCAN_FINISHED to the window.
    virtual void PostScanFinished() = 0;
    // The control's per-user data folder (thumbnails, excluded from scans).
    virtual plat::WString GetDataFolder() = 0;
};
