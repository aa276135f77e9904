// A tree in memory for the local media branch's tests: nodes with text,
// data, expansion and visibility; a store that counts saves and removals;
// posted records queued until the test delivers them.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "keyword_index.h"
#include "local_media_library.h"
#include "platform/codepage.h"

namespace mlc_local_test {

// One tree row. A node owns its children through unique_ptr and points back at its parent. Its
// data is not deleted when the node is destroyed; only FreeNodeData deletes it.
struct Node {
    plat::WString text;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    tagMediaItemData* data = nullptr;
    bool expanded = false;
    bool shown = true;
};

inline MediaTreeItem Item(Node* node) {
    return node;
}
// The cast assumes the item came from this tree; a handle from anywhere else would be misread.
inline Node* N(MediaTreeItem item) {
    return static_cast<Node*>(item);
}

class FakeLocalTree : public mlc_local::ILocalMediaTree {
public:
    // The local branch hangs under the root and the search node is its first child; categories are
    // later inserted ahead of search.
    FakeLocalTree() {
        root.text = u"(root)";
        localData.type = kNodeLocalFiles;
        searchData.type = kNodeSearchLocal;
        local = Add(&root, u"本地文件", &localData, root.children.size());
        search = Add(local, u"搜索本地媒体文件", &searchData, 0);
    }

    // Every insert raises changes, so a filter result taken before any structural change can be
    // recognised as stale. The value of at must not exceed the child count.
    Node* Add(Node* parent, const plat::WString& text, tagMediaItemData* data, size_t at) {
        auto node = std::make_unique<Node>();
        node->text = text;
        node->parent = parent;
        node->data = data;
        Node* raw = node.get();
        ++changes;
        parent->children.insert(parent->children.begin() + static_cast<long>(at), std::move(node));
        return raw;
    }
    // A linear search; it returns the sibling count when the node is not found. The node must have
    // a parent, so the root cannot be passed.
    static size_t IndexOf(Node* node) {
        auto& siblings = node->parent->children;
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i].get() == node) {
                return i;
            }
        }
        return siblings.size();
    }

    // The texts of a node's children, in order.
    std::vector<plat::WString> Texts(MediaTreeItem parent) const {
        std::vector<plat::WString> out;
        for (const auto& child : N(parent)->children) {
            out.push_back(child->text);
        }
        return out;
    }
    Node* Child(MediaTreeItem parent, const plat::WString& text) const {
        for (const auto& child : N(parent)->children) {
            if (child->text == text) {
                return child.get();
            }
        }
        return nullptr;
    }

    // Delivers posted records as the window's queue would.
    void Deliver(mlc_local::CLocalMediaLibrary& library) {
        // The queue is swapped out under the lock and handled after it is released, so the
        // library's handlers run without postLock held. Records posted during delivery wait for
        // the next Deliver.
        std::vector<std::pair<tagLocalMedia*, int32_t>> posted;
        {
            std::lock_guard lock(postLock);
            posted.swap(queue);
        }
        for (const auto& [record, flag] : posted) {
            library.OnAddLocalMedia(record, flag);
        }
    }

    // ITreeNodes
    MediaTreeItem FirstChildOf(MediaTreeItem parent) override {
        Node* n = N(parent);
        // A null parent, or a node with no children, yields null.
        return n == nullptr || n->children.empty() ? nullptr : n->children.front().get();
    }
    MediaTreeItem NextSiblingOf(MediaTreeItem item) override {
        Node* n = N(item);
        const size_t i = IndexOf(n);
        return i + 1 < n->parent->children.size() ? n->parent->children[i + 1].get() : nullptr;
    }
    MediaTreeItem PreviousSiblingOf(MediaTreeItem item) override {
        Node* n = N(item);
        const size_t i = IndexOf(n);
        return i > 0 ? n->parent->children[i - 1].get() : nullptr;
    }
    MediaTreeItem ParentOf(MediaTreeItem item) override { return N(item)->parent; }
    tagMediaItemData* DataOf(MediaTreeItem item) override { return N(item)->data; }
    bool IsExpanded(MediaTreeItem item) override { return N(item)->expanded; }
    void ExpandNode(MediaTreeItem item, bool expand) override { N(item)->expanded = expand; }
    void ShowNode(MediaTreeItem item, bool shown) override { N(item)->shown = shown; }
    void Refresh() override { ++refreshes; }
    // With keepIndex off, the library sees no keyword index, as when the window keeps none.
    mlc_local::KeywordIndex* FilterIndex() override { return keepIndex ? &index : nullptr; }
    uint64_t ChangeCount() override { return changes; }
    bool ShowNodes(const std::vector<MediaTreeItem>& items, const std::vector<uint8_t>& shown,
                   uint64_t changeCount) override {
        // Visibility is applied only when the index is kept, nothing was inserted or deleted since
        // changeCount was read, and the two vectors match. For example, a result read at change 5
        // is refused once an insert has moved the count to 6, and then no node changes.
        if (!keepIndex || changeCount != changes || items.size() != shown.size()) {
            return false;
        }
        for (size_t i = 0; i < items.size(); ++i) {
            N(items[i])->shown = shown[i] != 0;
        }
        return true;
    }

    // ILocalMediaTree
    MediaTreeItem LocalFilesNode() override { return local; }
    MediaTreeItem SearchNode() override { return search; }
    MediaTreeItem InsertAfter(const plat::WString& text, MediaTreeItem parent, MediaTreeItem after,
                              tagMediaItemData* data) override {
        if (failInserts) {
            return nullptr;
        }
        // A null after inserts at the front; otherwise the new node goes right after that sibling.
        // When inserts fail, nothing is added and changes stays the same.
        return Add(N(parent), text, data, after == nullptr ? 0 : IndexOf(N(after)) + 1);
    }
    MediaTreeItem AppendChild(const plat::WString& text, MediaTreeItem parent,
                              tagMediaItemData* data) override {
        if (failInserts) {
            return nullptr;
        }
        return Add(N(parent), text, data, N(parent)->children.size());
    }
    void DeleteNode(MediaTreeItem item) override {
        Node* n = N(item);
        // Clearing current keeps IsCurrentItem from matching a destroyed node. The node's children
        // go with it, but its data is left for FreeNodeData.
        if (n == current) {
            current = nullptr;
        }
        auto& siblings = n->parent->children;
        ++changes;
        siblings.erase(siblings.begin() + static_cast<long>(IndexOf(n)));
    }
    void SetNodeText(MediaTreeItem item, const plat::WString& text) override {
        N(item)->text = text;
    }
    void FreeNodeData(tagMediaItemData* data) override { delete data; }
    void EnsureVisible(MediaTreeItem) override {}

    // Keyed by path, so saving again replaces the category, and paths that differ in case are
    // separate entries.
    void SaveRecord(const tagLocalMedia* record) override { saved[record->path] = record->genera; }
    void RemoveRecord(const tagLocalMedia* record) override {
        saved.erase(record->path);
        ++removals;
    }
    bool PostAddRecord(tagLocalMedia* record, int32_t fromStore) override {
        std::lock_guard lock(postLock);
        // With the window gone the record is not queued and false is returned; the library is
        // expected to let go of it.
        if (windowGone) {
            return false;
        }
        queue.emplace_back(record, fromStore);
        return true;
    }
    void* FileIcon(const plat::WString&) override { return nullptr; }
    bool IsCurrentItem(MediaTreeItem item) override { return item == current; }
    void StopPlayback() override {
        // Playback stopping also clears the current item, as a real stop would.
        ++stops;
        current = nullptr;
    }

    Node root;
    tagMediaItemData localData;
    tagMediaItemData searchData;
    Node* local = nullptr;
    Node* search = nullptr;
    Node* current = nullptr;
    bool failInserts = false;
    bool keepIndex = true;  // the keyword filter's index, as the window keeps it
    mlc_local::KeywordIndex index;
    uint64_t changes = 0;
    bool windowGone = false;
    int refreshes = 0;
    int removals = 0;
    int stops = 0;
    std::map<plat::WString, plat::WString> saved;  // path -> category, as the store keeps it
    std::mutex postLock;
    std::vector<std::pair<tagLocalMedia*, int32_t>> queue;
};

// Returns a new heap record for the library to take over; the size defaults to zero.
inline tagLocalMedia* Media(const plat::WString& genera, const plat::WString& name,
                            const plat::WString& path, int64_t size = 0) {
    auto* media = new tagLocalMedia;
    media->genera = genera;
    media->name = name;
    media->path = path;
    media->fileSize = size;
    return media;
}

}  // namespace mlc_local_test
