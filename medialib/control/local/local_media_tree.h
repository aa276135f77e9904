// What the local media branch needs of the tree window it lives in: its
// nodes (walk, insert, delete, text, expansion, visibility), the store, the
// posted hand-over of new records, file icons and the current play item.
// The media tree list implements it over its tree; tests use a fake.
//
// Node data given to InsertAfter and AppendChild stays the caller's: the
// tree never frees it by itself, DeleteNode removes the node (and its
// children) only, and the caller frees the data through FreeNodeData (so
// the tree forgets it as its current play item).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "mlr/node_data.h"
#include "mlr/store_records.h"
#include "platform/codepage.h"

namespace mlc_local {

class KeywordIndex;

// Walking, expanding and hiding nodes: what the keyword filter needs.
class ITreeNodes {
public:
    virtual ~ITreeNodes() = default;

    virtual MediaTreeItem FirstChildOf(MediaTreeItem parent) = 0;
    virtual MediaTreeItem NextSiblingOf(MediaTreeItem item) = 0;
    virtual MediaTreeItem PreviousSiblingOf(MediaTreeItem item) = 0;
    virtual MediaTreeItem ParentOf(MediaTreeItem item) = 0;
    virtual tagMediaItemData* DataOf(MediaTreeItem item) = 0;

    virtual bool IsExpanded(MediaTreeItem item) = 0;
    virtual void ExpandNode(MediaTreeItem item, bool expand) = 0;
    // Hides a node from the list (the keyword filter) or shows it again.
    virtual void ShowNode(MediaTreeItem item, bool shown) = 0;
    // Shows or hides each child of `parent` by what `view` answers for its
    // data (a tree may do it in one pass).
    enum class ChildView { Keep, Show, Hide };
    using ChildViewOf = std::function<ChildView(tagMediaItemData* data)>;
    virtual void ShowChildren(MediaTreeItem parent, const ChildViewOf& view) {
        for (MediaTreeItem item = FirstChildOf(parent); item != nullptr;
             item = NextSiblingOf(item)) {
            const ChildView answer = view(DataOf(item));
            if (answer != ChildView::Keep) {
                ShowNode(item, answer == ChildView::Show);
            }
        }
    }
    virtual void Refresh() = 0;

    // The index the keyword filter keeps between passes, or null when the
    // tree keeps none (each pass then reads the records).
    virtual KeywordIndex* FilterIndex() { return nullptr; }
    // Grows with every insertion or deletion of a node and every change of
    // a node's data.
    virtual uint64_t ChangeCount() { return 0; }
    // Shows or hides `items` by `shown` in one go, unless the change count
    // moved from `changeCount` (false: nothing done).
    virtual bool ShowNodes(const std::vector<MediaTreeItem>& items,
                           const std::vector<uint8_t>& shown, uint64_t changeCount) {
        (void)items;
        (void)shown;
        (void)changeCount;
        return false;
    }
};

class ILocalMediaTree : public ITreeNodes {
public:
    // "本地文件" and its last child, the local search node.
    virtual MediaTreeItem LocalFilesNode() = 0;
    virtual MediaTreeItem SearchNode() = 0;

    // A new node under `parent` after `after` (null: as first child); null
    // when it cannot be made.
    virtual MediaTreeItem InsertAfter(const plat::WString& text, MediaTreeItem parent,
                                      MediaTreeItem after, tagMediaItemData* data) = 0;
    // A new node as last child of `parent`; null when it cannot be made.
    virtual MediaTreeItem AppendChild(const plat::WString& text, MediaTreeItem parent,
                                      tagMediaItemData* data) = 0;
    virtual void DeleteNode(MediaTreeItem item) = 0;
    virtual void SetNodeText(MediaTreeItem item, const plat::WString& text) = 0;
    virtual void FreeNodeData(tagMediaItemData* data) = 0;

    virtual void EnsureVisible(MediaTreeItem item) = 0;

    // The store's "LocalMedia.xml": add or update by path, and remove.
    virtual void SaveRecord(const tagLocalMedia* record) = 0;
    virtual void RemoveRecord(const tagLocalMedia* record) = 0;
    // Posts WM_MTL_ADD_LOCALMEDIA (any thread); false when the window is
    // gone, the record then stays the caller's.
    virtual bool PostAddRecord(tagLocalMedia* record, int32_t fromStore) = 0;
    // The refresh after a posted record was handled; a window may leave it
    // to the last of the records still queued.
    virtual void RefreshAfterRecord() { Refresh(); }
    // The small icon of a file's type (any thread), null when none.
    virtual void* FileIcon(const plat::WString& path) = 0;

    // The current play item, and stopping playback (which clears it).
    virtual bool IsCurrentItem(MediaTreeItem item) = 0;
    virtual void StopPlayback() = 0;
};

}  // namespace mlc_local
