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

class CMediaLibraryStore {
public:
    // Load states of the three loads.
    static constexpr int32_t kNotLoaded = 0;
    static constexpr int32_t kLoadStarted = 1;
    static constexpr int32_t kLoaded = 2;

    // Builds the paths from theSetting's data folder and makes the folders
    // and the two files that exist from the start.
    CMediaLibraryStore();
    CMediaLibraryStore(const CMediaLibraryStore&) = delete;
    CMediaLibraryStore& operator=(const CMediaLibraryStore&) = delete;

    void SaveLocalMedia(const tagLocalMedia* media);
    void RemoveLocalMedia(const tagLocalMedia* media);
    void SaveDownload(const tagChannelDownload* download);
    void RemoveDownload(const tagChannelDownload* download);

    plat::WString GetDefaultPlaylist();
    void SetDefaultPlaylist(const plat::WString& name);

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
