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

#include <atomic>
#include <cstdint>
#include <vector>

#include "mlr/store_records.h"
#include "mls/threads/crit_section.h"
#include "mls/xml/xml_doc.h"
#include "platform/codepage.h"

// A playlist node of the tree: its item and the playlist it shows.
struct tagPlaylistNodeRef {
    MediaTreeItem item = nullptr;
    tagPlaylist* playlist = nullptr;
};

// What the store hands its records to and asks about the tree: the tree
// window, a fake in tests. Every call that passes a record, block or name
// takes it over, also when a post fails.
//
// Lock order: the owner's playlist lock may be held while the store's lock
// is taken (the window creates, renames and deletes playlist files under
// it), never the other way round. The store never holds the playlist lock
// while it calls AddPlaylist, which waits for the window's thread.
class IMediaStoreOwner {
public:
    virtual void AddLocalMedia(tagLocalMedia* media, int32_t fromStore) = 0;
    virtual void PostAddDownload(tagChannelDownload* download, int32_t flags) = 0;

    // Adds a playlist node; `code` is the tree's reason code (0 and 1 make
    // no file). Called without the playlist lock held.
    virtual void AddPlaylist(tagPlaylist* playlist, int32_t code) = 0;
    // The name of the configured default playlist (m_ConfigPlaylistName).
    virtual plat::WString GetConfigPlaylistName() = 0;
    virtual void SetConfigPlaylistName(const plat::WString& name) = 0;
    // The lock of the playlist map (m_PlaylistLock) and the question the
    // store asks under it.
    virtual CCritSection& PlaylistLock() = 0;
    virtual bool IsPlaylistMapEmpty() = 0;
    // The playlist nodes under the playlists node, in tree order, answered
    // without waiting for the window's thread. The store reads the records
    // while it holds PlaylistLock(); the window frees a record only after
    // taking it out of this list under that lock. The store tests and sets a
    // record's entriesRequested under the record's own lock; the window
    // does the same when a first click asks for the entries.
    virtual std::vector<tagPlaylistNodeRef> PlaylistNodes() = 0;
    // WM_MTL_ADD_PLAYLIST_ENTRY to the window, with the block.
    virtual void PostPlaylistEntry(tagPlaylistEntryBlock* block) = 0;
    // TM_LOAD_PLAYLIST to the engine message thread, with the name and the
    // playlist's node.
    virtual void PostLoadPlaylist(plat::WString* name, MediaTreeItem item) = 0;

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
    // Offers every playlist file of the playlist folder to the owner ("默认
    // 播放列表" first), makes the default playlist when the owner has none,
    // and asks for the entries of every playlist (allEntries) or of the
    // configured one. `addCode` non-zero offers them with code 1, else 0.
    // Returns 0.
    int32_t LoadPlaylists(int32_t addCode, int32_t allEntries);
    // Posts every entry of the playlist's file whose file still exists to
    // the owner's window, drops the others and saves the file.
    void LoadPlaylist(const plat::WString& name, MediaTreeItem item);

    void SaveLocalMedia(const tagLocalMedia* media);
    void RemoveLocalMedia(const tagLocalMedia* media);
    void SaveDownload(const tagChannelDownload* download);
    void RemoveDownload(const tagChannelDownload* download);

    plat::WString GetDefaultPlaylist();
    void SetDefaultPlaylist(const plat::WString& name);

    // Playlist files, "<playlist folder>\<name>.xml". A name that is no
    // plain file name (IsValidItemName) makes, changes, moves and deletes
    // nothing: names come from tags, folders and the user.
    void CreatePlaylistFile(const tagPlaylist* playlist);
    void SavePlaylistEntry(const plat::WString& name, const tagLocalMedia* entry);
    void RemovePlaylistEntry(const plat::WString& name, const tagLocalMedia* entry);
    // The old name may differ from the file's in case (the tree passes it
    // lower-cased); a file under the new name is never replaced.
    void RenamePlaylistFile(const plat::WString& oldName, const plat::WString& newName);
    void DeletePlaylistFile(const plat::WString& name);

    // The folders that held media, for the finder's scan thread: the texts
    // of "MediaDirs.xml" in file order (empty ones left out).
    void GetMediaDirs(std::vector<plat::WString>& dirs);
    // Drops the folders that are gone from the file, then adds those of
    // `dirs` it does not hold yet (ignoring case), after the last one.
    // Saves only when something changed.
    void SaveMediaDirs(const std::vector<plat::WString>& dirs);

    IMediaStoreOwner* m_pOwner;
    plat::WString m_strMusicFolder;
    plat::WString m_strGenreFile;
    plat::WString m_strUserVideoFolder;
    plat::WString m_strLocalMediaFile;
    // The load states are read by other threads (the finder's add thread
    // waits for local media and playlists).
    std::atomic<int32_t> m_nLocalMediaState{kNotLoaded};
    plat::WString m_strDownloadsFile;
    std::atomic<int32_t> m_nDownloadsState{kNotLoaded};
    std::atomic<int32_t> m_nPlaylistsState{kNotLoaded};
    plat::WString m_strMediaDirsFile;
    plat::WString m_strDataFolder;
    plat::WString m_strPlaylistFolder;
    plat::WString m_strPlaylistConfigFile;
    plat::WString m_strTempFolder;

private:
    void InitPaths();
    // Make sure a store file exists and loads: a file that does not is kept
    // as "<file>.bad" and replaced by its skeleton (Root / Medias, Chs,
    // MediaDirs, Settings). Given a document, they load the file into it on
    // the way, so a caller that reads it next reads it once. False when even
    // the skeleton does not load. The caller holds the store lock, or is the
    // constructor.
    bool EnsureLocalMediaFile(CXmlDoc* loaded = nullptr);
    bool EnsureDownloadsFile(CXmlDoc* loaded = nullptr);
    bool EnsureMediaDirsFile();
    bool EnsurePlaylistConfigFile();
    bool EnsurePlaylistFile(const plat::WString& path, CXmlDoc* loaded = nullptr);
    // The path of a playlist's file; empty for a name that is no plain file
    // name.
    plat::WString PlaylistPath(const plat::WString& name) const;
    // Opens the Medias level of a playlist's file, making the file first
    // when there is none; false for an empty path. The caller holds the
    // store lock.
    bool OpenPlaylistFile(CXmlDoc& doc, const plat::WString& path);
    std::vector<plat::WString> ListPlaylistNames(const plat::WString& configured, bool& found);
    void RequestEntries(bool allEntries, const plat::WString& configured);

    CCritSection m_Lock;
};
