// CMediaLibraryStore: the media tree's persistent state, kept in XML files
// in the control's data folder ("LocalMedia.xml", "ChsDownload.xml",
// "MediaDirs.xml", "PlayList_Config.xml" and one file per playlist in
// "PlayList"). Every operation loads its file, changes it in memory and
// saves it whole; nothing is cached between operations and no operation
// reports an error.
//
// The tree window owns the store and calls the saves and removals from its
// thread; the loads run on the engine message thread. The store lock guards
// every file operation.
#pragma once

#include <cstdint>
#include <vector>

#include "mlr/store_records.h"
#include "mls/threads/crit_section.h"
#include "platform/codepage.h"

// What the store hands its records to: the tree window, a fake in tests.
// Each call takes over the record.
class IMediaStoreOwner {
public:
    virtual void AddLocalMedia(tagLocalMedia* media, int32_t fromStore) = 0;
    virtual void PostAddDownload(tagChannelDownload* download, int32_t flags) = 0;

protected:
    ~IMediaStoreOwner() = default;
};

class CMediaLibraryStore {
public:
    // Load states of the three loads.
    static constexpr int32_t kNotLoaded = 0;
    static constexpr int32_t kLoadStarted = 1;
    static constexpr int32_t kLoaded = 2;

    // Builds the paths from theSetting's data folder and makes the folders
    // and the two files that exist from the start.
    explicit CMediaLibraryStore(IMediaStoreOwner* owner);
    CMediaLibraryStore(const CMediaLibraryStore&) = delete;
    CMediaLibraryStore& operator=(const CMediaLibraryStore&) = delete;

    // Each load runs once: its state goes 0 to 1 when it starts and to 2
    // when its file was read to the end; a file that cannot be read leaves
    // 1. A file that does not load is kept as "<file>.bad" and replaced by
    // its skeleton. The store lock is held while the file is made sure of
    // and read, so a save on another thread is never seen half-written.
    void LoadLocalMedia();
    void LoadDownloads();

    void SaveLocalMedia(const tagLocalMedia* media);
    void RemoveLocalMedia(const tagLocalMedia* media);
    void SaveDownload(const tagChannelDownload* download);
    void RemoveDownload(const tagChannelDownload* download);

    plat::WString GetDefaultPlaylist();
    void SetDefaultPlaylist(const plat::WString& name);

    IMediaStoreOwner* m_pOwner;
    plat::WString m_strMusicFolder;
    plat::WString m_strGenreFile;
    plat::WString m_strUserVideoFolder;
    plat::WString m_strLocalMediaFile;
    int32_t m_nLocalMediaState = kNotLoaded;
    plat::WString m_strDownloadsFile;
    int32_t m_nDownloadsState = kNotLoaded;
    int32_t m_nPlaylistsState = kNotLoaded;
    plat::WString m_strMediaDirsFile;
    plat::WString m_strDataFolder;
    plat::WString m_strPlaylistFolder;
    plat::WString m_strPlaylistConfigFile;
    plat::WString m_strTempFolder;

private:
    void InitPaths();

    CCritSection m_Lock;
};
