// The local media branch inside the media tree window: the library of
// records and categories, reached through this adapter of the window's
// tree, the file icon cache and the folders scanned for added files.
#pragma once

#include <memory>
#include <mutex>

#include "category_rules.h"
#include "file_icon_cache.h"
#include "keyword_index.h"
#include "local_media_library.h"
#include "mlc/media_tree_list.h"

class CLocalMediaBranch : public mlc_local::ILocalMediaTree {
public:
    explicit CLocalMediaBranch(CMediaTreeList* list) : m_pList(list) {}

    mlc_local::CLocalMediaLibrary& Library() { return m_Library; }
    mlc_local::CScannedFolders& ScannedFolders() { return m_ScannedFolders; }
    // Any thread; the cache is made on first use, in the data folder's Temp.
    void* FileIcon(const plat::WString& path) override;
    // Destroys the cached icons (the window's end).
    void FreeIcons();

    // ITreeNodes
    MediaTreeItem FirstChildOf(MediaTreeItem parent) override;
    MediaTreeItem NextSiblingOf(MediaTreeItem item) override;
    MediaTreeItem PreviousSiblingOf(MediaTreeItem item) override;
    MediaTreeItem ParentOf(MediaTreeItem item) override;
    tagMediaItemData* DataOf(MediaTreeItem item) override;
    bool IsExpanded(MediaTreeItem item) override;
    void ExpandNode(MediaTreeItem item, bool expand) override;
    void ShowNode(MediaTreeItem item, bool shown) override;
    void ShowChildren(MediaTreeItem parent, const ChildViewOf& view) override;
    void Refresh() override;
    mlc_local::KeywordIndex* FilterIndex() override { return &m_KeywordIndex; }
    uint64_t ChangeCount() override;
    bool ShowNodes(const std::vector<MediaTreeItem>& items, const std::vector<uint8_t>& shown,
                   uint64_t changeCount) override;

    // ILocalMediaTree
    MediaTreeItem LocalFilesNode() override;
    MediaTreeItem SearchNode() override;
    MediaTreeItem InsertAfter(const plat::WString& text, MediaTreeItem parent, MediaTreeItem after,
                              tagMediaItemData* data) override;
    MediaTreeItem AppendChild(const plat::WString& text, MediaTreeItem parent,
                              tagMediaItemData* data) override;
    void DeleteNode(MediaTreeItem item) override;
    void SetNodeText(MediaTreeItem item, const plat::WString& text) override;
    void FreeNodeData(tagMediaItemData* data) override;
    void EnsureVisible(MediaTreeItem item) override;
    void SaveRecord(const tagLocalMedia* record) override;
    void RemoveRecord(const tagLocalMedia* record) override;
    bool PostAddRecord(tagLocalMedia* record, int32_t fromStore) override;
    void RefreshAfterRecord() override;
    bool IsCurrentItem(MediaTreeItem item) override;
    void StopPlayback() override;

private:
    static HTREELISTITEM T(MediaTreeItem item) { return static_cast<HTREELISTITEM>(item); }

    CMediaTreeList* m_pList;
    mlc_local::CLocalMediaLibrary m_Library{*this};
    mlc_local::CScannedFolders m_ScannedFolders;
    mlc_local::KeywordIndex m_KeywordIndex;  // the window thread's, as the filter
    std::mutex m_IconCacheLock;
    std::unique_ptr<mlc_local::CFileIconCache> m_pIconCache;
};
