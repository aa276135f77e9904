// CPlaylistBranch: the playlists of the media tree. Under the node "播放列表"
// each playlist is a node whose record is a tagPlaylist, each entry a node
// whose record is a tagLocalMedia of its own; each playlist is one file of
// the store. The media tree list keeps one branch and forwards its playlist
// members, messages and the store's owner calls to it.
//
// Threads: AddPlaylist runs on the engine thread (the store's enumeration)
// and on the window's; AddMediaToPlaylist and AddFolderToPlaylist on the
// finder's add thread and the window's; everything else on the window's.
// The map of playlists is guarded by the playlist lock, each playlist's
// maps by its own lock. Lock order: the playlist lock, then a playlist's
// lock, then the store's; nothing waits for the window while holding one.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "mlc/branch_window.h"
#include "mlc/media_library_store.h"
#include "mls/threads/crit_section.h"

// Playlist codes of WM_MTL_ADD_PLAYLIST: what made the playlist.
inline constexpr int32_t kPlaylistFromStore = 0;
inline constexpr int32_t kPlaylistFromStoreExpand = 1;
inline constexpr int32_t kPlaylistFirstDefault = 7;
inline constexpr int32_t kPlaylistNew = 8;
inline constexpr int32_t kPlaylistFromCategory = 9;

// Entry codes of WM_MTL_ADD_PLAYLIST_ENTRY (0 is kEntryFromStore).
inline constexpr int32_t kEntryFromHost = 2;
inline constexpr int32_t kEntryDropped = 3;
inline constexpr int32_t kEntryFromCategory = 4;
inline constexpr int32_t kEntryFromFiles = 5;
inline constexpr int32_t kEntryFromFolder = 6;

// Play types reported for a play.
inline constexpr int32_t kPlayTypeLocal = 1;
inline constexpr int32_t kPlayTypeSong = 5;

inline constexpr char16_t kDefaultPlaylistName[] = u"默认播放列表";

// A new playlist record of that name, for AddPlaylist.
inline tagPlaylist* NewPlaylistRecord(const plat::WString& name) {
    auto* playlist = new tagPlaylist;
    playlist->name = name;
    return playlist;
}

class CPlaylistBranch {
public:
    explicit CPlaylistBranch(IBranchWindow* window) : m_pWindow(window) {}
    ~CPlaylistBranch();
    CPlaylistBranch(const CPlaylistBranch&) = delete;
    CPlaylistBranch& operator=(const CPlaylistBranch&) = delete;

    // Frees every playlist with its entries (the window's destruction; the
    // nodes go with the tree).
    void FreeAll();

    // --- playlists ---
    // Takes the record: a new name gets node data (and its file for codes
    // other than 0 and 1) and is sent to the window; a known name, or one
    // that is no plain file name, is freed.
    void AddPlaylist(tagPlaylist* playlist, int32_t code);
    // WM_MTL_ADD_PLAYLIST: inserts the node. Returns 0.
    int32_t OnAddPlaylist(tagMediaItemData* data, int32_t code);
    void DeletePlaylist(MediaTreeItem item, bool ask);
    void BeginRenamePlaylist(const plat::WString& name, MediaTreeItem item);
    // WM_MTL_RENAME_PLAYLIST: takes the heap name. 0 when renamed or
    // unchanged, 1 for no playlist or no such name.
    int32_t OnRenamePlaylist(MediaTreeItem item, plat::WString* name);
    void SetDefaultPlaylist(MediaTreeItem item);
    // "新列表%d" with the smallest free number from 1.
    plat::WString NewPlaylistName();
    // The map's keys (lower-cased names) in map order, for the local media
    // menu's "add to playlist" sub-menu.
    std::vector<plat::WString> PlaylistKeys();
    // The node of the playlist whose lower-cased name matches, or null.
    MediaTreeItem FindPlaylist(const plat::WString& name);
    // A file joins the playlist of that name (entry code 4).
    void AddToPlaylistByName(const plat::WString& name, const plat::WString& path);
    // A category becomes a playlist of its name (code 9; an existing one is
    // kept) that receives each of the files.
    void AddCategoryToPlaylist(const plat::WString& name, const std::vector<plat::WString>& paths);
    // The first click into a playlist: true (and the playlist's name) when
    // its entries were not asked for yet; they count as asked from now on.
    bool TakeEntriesRequest(MediaTreeItem item, plat::WString* name);
    // The playlist of a live playlist node, else null.
    tagPlaylist* PlaylistOf(MediaTreeItem item);

    // --- entries ---
    // Any thread: a supported file becomes a record posted to the window.
    void AddMediaToPlaylist(const plat::WString& path, MediaTreeItem playlist, int32_t code);
    // WM_MTL_ADD_PLAYLIST_ENTRY: takes the block. 0, or 1 when the playlist
    // node is gone or the node could not be made (the record is freed).
    int32_t OnAddPlaylistEntry(tagPlaylistEntryBlock* block);
    // `pattern` is a folder followed by "\*.*". Sub-folders are walked depth
    // first in listing order; folder links are never followed.
    void AddFolderToPlaylist(const plat::WString& pattern, MediaTreeItem playlist);
    void RemovePlaylistEntry(MediaTreeItem entry);
    void ClearPlaylist(MediaTreeItem playlist);
    void MoveToPlaylist(MediaTreeItem entry, MediaTreeItem playlist);
    void PlayPlaylistEntry(MediaTreeItem entry);

    // --- selection ---
    MediaTreeItem GetActivePlaylist();
    MediaTreeItem GetSelectedPlaylistEntry();
    void GetSelectedItemsOfType(std::vector<MediaTreeItem>& out, int32_t type);
    void SelectSiblings(MediaTreeItem item);

    static bool IsDefaultPlaylistName(const plat::WString& name) {
        return name == kDefaultPlaylistName;
    }
    bool IsDefaultPlaylist(MediaTreeItem item);

    // --- menus and commands (playlist_commands.cpp) ---
    // Context menu lines of a node of type 6 to 8 (empty for none).
    struct MenuLine {
        uint32_t id = 0;  // 0: separator
        const char16_t* text = u"";
    };
    std::vector<MenuLine> PlaylistMenuLines(MediaTreeItem item);
    void OnPlaylistCommand(uint32_t id, MediaTreeItem item);

    // --- what the store asks (IMediaStoreOwner) ---
    CCritSection& PlaylistLock() { return m_PlaylistLock; }
    bool IsPlaylistMapEmpty();
    std::vector<tagPlaylistNodeRef> PlaylistNodes();
    plat::WString GetConfigPlaylistName();
    void SetConfigPlaylistName(const plat::WString& name);

    MediaTreeItem DefaultPlaylistItem() const { return m_DefaultPlaylistItem; }
    MediaTreeItem ConfigPlaylistItem() const { return m_ConfigPlaylistItem; }

private:
    // The entry record of an entry node and its playlist node.
    tagLocalMedia* EntryOf(MediaTreeItem item, MediaTreeItem* playlistItem = nullptr);
    // An entry node made current, played and reported.
    void PlayEntryNode(MediaTreeItem entry, const plat::WString& path);
    void RemoveEntry(MediaTreeItem entry, bool updateFile);
    void ClearEntries(MediaTreeItem playlist, bool updateFile);
    void AddFolder(const plat::WString& folder, MediaTreeItem playlist, int depth);
    void ForgetPlaylistNode(MediaTreeItem item);

    IBranchWindow* m_pWindow;
    CCritSection m_PlaylistLock;
    // Lower-cased name to node data (type 7).
    std::map<plat::WString, tagMediaItemData*> m_PlaylistMap;
    // The playlist nodes in tree order (under the playlist lock).
    std::vector<tagPlaylistNodeRef> m_PlaylistNodes;
    MediaTreeItem m_DefaultPlaylistItem = nullptr;
    MediaTreeItem m_ConfigPlaylistItem = nullptr;
    plat::WString m_ConfigPlaylistName;  // under the playlist lock
};
