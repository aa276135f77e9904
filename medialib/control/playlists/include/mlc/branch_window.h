// What the playlist and music chart branches of the media tree need of the
// tree window: its tree calls, playback, dialogs and messages. The media
// tree list answers them; tests use a fake tree.
//
// Every call but GetFileIcon, SendAddPlaylist, PostEntryBlock, Store and
// DataFolder is made on the window's thread. Nodes are the tree's items;
// every node carries a tagMediaItemData that the branch creating the node
// owns and frees.
#pragma once

#include <cstdint>
#include <vector>

#include "mlr/node_data.h"
#include "mlr/store_records.h"
#include "platform/codepage.h"

class CMediaLibraryStore;

class IBranchWindow {
public:
    // --- tree ---
    virtual MediaTreeItem PlaylistsNode() = 0;
    virtual MediaTreeItem MusicChartsNode() = 0;
    // Inserts a node as the last child of `parent` (null on failure).
    // `refresh` false leaves the redraw to a later RefreshTree.
    virtual MediaTreeItem InsertLast(MediaTreeItem parent, const plat::WString& text,
                                     tagMediaItemData* data, bool refresh) = 0;
    // Deletes a node without children; its data is the caller's to free.
    virtual void DeleteNode(MediaTreeItem item, bool refresh) = 0;
    virtual void SetNodeText(MediaTreeItem item, const plat::WString& text) = 0;
    virtual tagMediaItemData* NodeData(MediaTreeItem item) = 0;
    virtual MediaTreeItem Parent(MediaTreeItem item) = 0;
    virtual MediaTreeItem FirstChild(MediaTreeItem item) = 0;
    virtual MediaTreeItem NextSibling(MediaTreeItem item) = 0;
    virtual bool IsExpanded(MediaTreeItem item) = 0;
    virtual void Expand(MediaTreeItem item) = 0;
    // The selected nodes in the order they were selected.
    virtual std::vector<MediaTreeItem> SelectedNodes() = 0;
    // Replaces the selection by these nodes, in this order.
    virtual void SetSelection(const std::vector<MediaTreeItem>& items) = 0;
    virtual void EnsureVisible(MediaTreeItem item) = 0;
    // Recomputes the rows and repaints at once.
    virtual void RefreshTree() = 0;
    // RefreshTree once no further entry waits in the window's queue (a
    // playlist's load posts its entries in a burst).
    virtual void RefreshAfterEntries() = 0;
    // Frees a node's data (not its record) once its node is deleted or was
    // never made; the current and the last played item forget it first.
    virtual void FreeNodeData(tagMediaItemData* data) = 0;

    // --- playback ---
    virtual MediaTreeItem CurrentItem() = 0;
    virtual void PlayUrl(const plat::WString& url) = 0;
    virtual void SetCurrentItem(MediaTreeItem item) = 0;
    // Stops the player and clears the current item.
    virtual void StopPlayback() = 0;
    virtual void ReportLocalPlay(const plat::WString& url, int32_t playType) = 0;
    virtual int32_t GetPlayMode() = 0;
    virtual void SetPlayMode(int32_t mode) = 0;
    // A number in [0, n) from the window's random source (n > 0).
    virtual uint32_t RandomBelow(uint32_t n) = 0;

    // --- window services ---
    // A message box owned by the window; the answer (IDYES, ...).
    virtual int ShowMessage(const plat::WString& text, const plat::WString& caption,
                            uint32_t type) = 0;
    virtual void ShowPlaylistToolbar() = 0;
    // Places the in-place edit over the node's name and marks it as the node
    // under rename.
    virtual void BeginRenameEdit(MediaTreeItem item, const plat::WString& name) = 0;
    // The small icon of a file's type (any thread).
    virtual void* GetFileIcon(const plat::WString& path) = 0;
    virtual void LocateFile(const plat::WString& path) = 0;
    virtual void ShowLocalMediaProperties(tagLocalMedia* media) = 0;
    virtual void ShowSongProperties(const plat::WString& title, const plat::WString& size,
                                    const plat::WString& artist) = 0;
    // Modal choosers; an empty result for Cancel.
    virtual std::vector<plat::WString> ChooseFiles(const plat::WString& title) = 0;
    virtual plat::WString ChooseFolder(const plat::WString& title) = 0;
    // The charts or genre node clicked while collapsed, to expand when its
    // list comes (null for none).
    virtual MediaTreeItem& PendingExpandItem() = 0;

    // --- messages and store (any thread) ---
    // WM_MTL_ADD_PLAYLIST to the window, waiting for its handler; false when
    // the window is gone.
    virtual bool SendAddPlaylist(tagMediaItemData* data, int32_t code) = 0;
    // WM_MTL_ADD_PLAYLIST_ENTRY; false when it could not be posted (the
    // block stays the caller's).
    virtual bool PostEntryBlock(tagPlaylistEntryBlock* block) = 0;
    virtual CMediaLibraryStore* Store() = 0;
    virtual plat::WString DataFolder() = 0;

protected:
    ~IBranchWindow() = default;
};
