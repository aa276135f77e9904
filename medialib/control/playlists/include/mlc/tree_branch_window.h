// CTreeBranchWindow: the media tree list as the window of its playlist and
// music chart branches (IBranchWindow over the tree list's calls).
#pragma once

#include "mlc/branch_window.h"

class CMediaTreeList;

// Overrides every IBranchWindow member, so it can be instantiated, and keeps no state but the list
// pointer. The interface's destructor is protected and non-virtual, so an adapter is never deleted
// through an IBranchWindow pointer.
class CTreeBranchWindow : public IBranchWindow {
public:
    // The list is not owned and must outlive the adapter. Being explicit, a bare list pointer
    // never converts to a window by accident.
    explicit CTreeBranchWindow(CMediaTreeList* list) : m_pList(list) {}

    MediaTreeItem PlaylistsNode() override;
    MediaTreeItem MusicChartsNode() override;
    MediaTreeItem InsertLast(MediaTreeItem parent, const plat::WString& text,
                             tagMediaItemData* data, bool refresh) override;
    void DeleteNode(MediaTreeItem item, bool refresh) override;
    void SetNodeText(MediaTreeItem item, const plat::WString& text) override;
    tagMediaItemData* NodeData(MediaTreeItem item) override;
    MediaTreeItem Parent(MediaTreeItem item) override;
    MediaTreeItem FirstChild(MediaTreeItem item) override;
    MediaTreeItem NextSibling(MediaTreeItem item) override;
    bool IsExpanded(MediaTreeItem item) override;
    void Expand(MediaTreeItem item) override;
    std::vector<MediaTreeItem> SelectedNodes() override;
    void SetSelection(const std::vector<MediaTreeItem>& items) override;
    void EnsureVisible(MediaTreeItem item) override;
    void RefreshTree() override;
    // Used for entries from the store: the redraw waits until no further entry is queued, instead
    // of happening once per entry.
    void RefreshAfterEntries() override;
    void FreeNodeData(tagMediaItemData* data) override;
    MediaTreeItem CurrentItem() override;
    void PlayUrl(const plat::WString& url) override;
    void SetCurrentItem(MediaTreeItem item) override;
    void StopPlayback() override;
    void ReportLocalPlay(const plat::WString& url, int32_t playType) override;
    int32_t GetPlayMode() override;
    void SetPlayMode(int32_t mode) override;
    uint32_t RandomBelow(uint32_t n) override;
    int ShowMessage(const plat::WString& text, const plat::WString& caption,
                    uint32_t type) override;
    void ShowPlaylistToolbar() override;
    void BeginRenameEdit(MediaTreeItem item, const plat::WString& name) override;
    void* GetFileIcon(const plat::WString& path) override;
    void LocateFile(const plat::WString& path) override;
    void ShowLocalMediaProperties(tagLocalMedia* media) override;
    void ShowSongProperties(const plat::WString& title, const plat::WString& size,
                            const plat::WString& artist) override;
    std::vector<plat::WString> ChooseFiles(const plat::WString& title) override;
    plat::WString ChooseFolder(const plat::WString& title) override;
    // Returns a reference, so a branch can both read and write the list's pending-expand slot.
    MediaTreeItem& PendingExpandItem() override;
    // SendAddPlaylist, PostEntryBlock, Store, DataFolder and GetFileIcon are the members the
    // interface allows on any thread. Every other override is meant for the window's thread only.
    bool SendAddPlaylist(tagMediaItemData* data, int32_t code) override;
    bool PostEntryBlock(tagPlaylistEntryBlock* block) override;
    CMediaLibraryStore* Store() override;
    plat::WString DataFolder() override;

private:
    // Borrowed: the adapter never frees it.
    CMediaTreeList* m_pList;
};
