// Test equipment for the playlist and chart branches: a tree window made of
// plain nodes that records what the branches ask of it (plays, messages,
// tool bar, rename edits) and answers message boxes from a script. It is
// also the store's owner, forwarding to the playlist branch as the media
// tree list does. Posted entries wait in a queue until Pump().
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../tests/fake_store_owner.h"
#include "mlc/media_library_store.h"
#include "mlc/playlist_branch.h"
#include "mls/settings/setting.h"
#include "mlsv/music/music_records.h"
#include "platform/ui/message_box.h"

namespace mlc_test {

// One tree item. Every MediaTreeItem this window hands out is a pointer to one of these. A deleted
// node is only flagged, never freed, so a stale handle can still be read and checked.
struct FakeNode {
    FakeNode* parent = nullptr;
    std::vector<FakeNode*> children;
    plat::WString text;
    tagMediaItemData* data = nullptr;
    bool expanded = false;
    bool deleted = false;
};

// Valid only for handles made by this window; any other handle would be misread.
inline FakeNode* N(MediaTreeItem item) {
    return static_cast<FakeNode*>(item);
}

struct ShownMessage {
    plat::WString text;
    plat::WString caption;
    uint32_t type = 0;
};

// Plays both roles the branch and the store need. Tests must set branch and store before any
// forwarding call, because the forwarding methods dereference them without checks.
class FakeBranchWindow : public IBranchWindow, public IMediaStoreOwner {
public:
    // The root is a hidden node with no data. Its two children carry fixed data of the playlists
    // and charts types, and Parent reports nullptr for them.
    FakeBranchWindow() {
        root_ = NewNode(nullptr, u"", nullptr);
        playlists_ = NewNode(root_, u"播放列表", Fixed(kNodePlaylists));
        charts_ = NewNode(root_, u"音乐榜单", Fixed(kNodeMusicCharts));
    }
    // Nodes are freed by their unique_ptrs. The fixed data and any entry blocks still unpumped,
    // together with their records, are freed here, so a test may end with entries queued.
    ~FakeBranchWindow() {
        for (auto* data : fixed_) {
            delete data;
        }
        for (auto* block : posted_) {
            delete block->record;
            delete block;
        }
    }

    CPlaylistBranch* branch = nullptr;
    CMediaLibraryStore* store = nullptr;

    // --- tree ---
    MediaTreeItem PlaylistsNode() override { return playlists_; }
    MediaTreeItem MusicChartsNode() override { return charts_; }
    MediaTreeItem InsertLast(MediaTreeItem parent, const plat::WString& text,
                             tagMediaItemData* data, bool) override {
        // A countdown. For example, failInserts = 1 makes the next insert return nullptr and every
        // later one succeed.
        if (failInserts > 0) {
            --failInserts;
            return nullptr;
        }
        return NewNode(N(parent), text, data);
    }
    // Checks that a node is deleted only once and only after its children. It leaves the node's
    // sibling list and the selection, but stays in nodes_ with the deleted flag set.
    void DeleteNode(MediaTreeItem item, bool) override {
        FakeNode* node = N(item);
        EXPECT_FALSE(node->deleted);
        EXPECT_TRUE(node->children.empty()) << "a node is deleted before its children";
        auto& siblings = node->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), node));
        selected_.erase(std::remove(selected_.begin(), selected_.end(), node), selected_.end());
        node->deleted = true;
    }
    void SetNodeText(MediaTreeItem item, const plat::WString& text) override {
        N(item)->text = text;
    }
    tagMediaItemData* NodeData(MediaTreeItem item) override {
        // Asking a deleted node for its data fails the test rather than crashing it.
        EXPECT_FALSE(N(item)->deleted) << "a deleted node was asked for its data";
        return N(item)->data;
    }
    MediaTreeItem Parent(MediaTreeItem item) override {
        FakeNode* parent = N(item)->parent;
        // Hides the root: top-level nodes report no parent, as real tree roots do.
        return parent == root_ ? nullptr : parent;
    }
    MediaTreeItem FirstChild(MediaTreeItem item) override {
        return N(item)->children.empty() ? nullptr : N(item)->children.front();
    }
    // Finds the node's place among its parent's children by a linear search; the last child yields
    // nullptr.
    MediaTreeItem NextSibling(MediaTreeItem item) override {
        auto& siblings = N(item)->parent->children;
        auto at = std::find(siblings.begin(), siblings.end(), N(item));
        return at + 1 == siblings.end() ? nullptr : *(at + 1);
    }
    bool IsExpanded(MediaTreeItem item) override { return N(item)->expanded; }
    void Expand(MediaTreeItem item) override { N(item)->expanded = true; }
    std::vector<MediaTreeItem> SelectedNodes() override {
        // Returns a copy in selection order, so later changes to the selection do not alter what
        // the branch holds.
        return {selected_.begin(), selected_.end()};
    }
    void SetSelection(const std::vector<MediaTreeItem>& items) override {
        selected_.clear();
        for (MediaTreeItem item : items) {
            selected_.push_back(N(item));
        }
    }
    void AddToSelection(MediaTreeItem item) { selected_.push_back(N(item)); }
    void EnsureVisible(MediaTreeItem) override {}
    // Both kinds of refresh count in the same counter.
    void RefreshTree() override { ++refreshes; }
    void RefreshAfterEntries() override { ++refreshes; }
    void FreeNodeData(tagMediaItemData* data) override {
        // Forgets the current and last-played items when the data of their node is freed. This is
        // how a test sees that a removed playing entry is no longer remembered. The data is
        // deleted afterwards.
        if (current != nullptr && N(current)->data == data) {
            current = nullptr;
        }
        if (lastPlayed != nullptr && N(lastPlayed)->data == data) {
            lastPlayed = nullptr;
        }
        delete data;
    }

    // --- playback ---
    MediaTreeItem CurrentItem() override { return current; }
    void PlayUrl(const plat::WString& url) override { played.push_back(url); }
    // Playing sets both fields. StopPlayback clears only current, so lastPlayed is cleared only
    // through FreeNodeData.
    void SetCurrentItem(MediaTreeItem item) override { current = lastPlayed = item; }
    void StopPlayback() override {
        ++stops;
        current = nullptr;
    }
    void ReportLocalPlay(const plat::WString& url, int32_t type) override {
        reports.emplace_back(url, type);
    }
    int32_t GetPlayMode() override { return playMode; }
    void SetPlayMode(int32_t mode) override { playMode = mode; }
    // Uses the test's scripted function when one is set, otherwise always 0.
    uint32_t RandomBelow(uint32_t n) override { return random ? random(n) : 0; }

    // --- window services ---
    int ShowMessage(const plat::WString& text, const plat::WString& caption,
                    uint32_t type) override {
        // Records every message, then runs duringMessage so a test can call back into the branch
        // while the question is open. Answers are taken from the queue in order, and IDOK is
        // returned once the queue is empty.
        messages.push_back({text, caption, type});
        if (duringMessage) {
            duringMessage();
        }
        if (answers.empty()) {
            return plat::ui::IDOK;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowPlaylistToolbar() override { ++toolbarShown; }
    void BeginRenameEdit(MediaTreeItem item, const plat::WString& name) override {
        renames.emplace_back(item, name);
    }
    // The same non-null address on every call, whatever the path.
    void* GetFileIcon(const plat::WString&) override { return &iconToken_; }
    void LocateFile(const plat::WString& path) override { located.push_back(path); }
    void ShowLocalMediaProperties(tagLocalMedia* media) override {
        properties.push_back(media->path);
    }
    void ShowSongProperties(const plat::WString& title, const plat::WString& size,
                            const plat::WString& artist) override {
        songProperties.push_back({title, size, artist});
    }
    std::vector<plat::WString> ChooseFiles(const plat::WString& title) override {
        chooserTitles.push_back(title);
        return chosenFiles;
    }
    plat::WString ChooseFolder(const plat::WString& title) override {
        chooserTitles.push_back(title);
        return chosenFolder;
    }
    // Returns a reference so the branch can store the item it wants expanded later.
    MediaTreeItem& PendingExpandItem() override { return pending; }

    // --- messages and store ---
    bool SendAddPlaylist(tagMediaItemData* data, int32_t code) override {
        // With no hook this behaves like a sent message: the branch handles the add before the
        // call returns, and the call reports success. A hook can replace the delivery or report
        // failure.
        if (sendHook) {
            return sendHook(data, code);
        }
        branch->OnAddPlaylist(data, code);
        return true;
    }
    bool PostEntryBlock(tagPlaylistEntryBlock* block) override {
        // Always accepts, so the branch never has to free a block itself. The block waits in
        // posted_ until Pump.
        posted_.push_back(block);
        return true;
    }
    CMediaLibraryStore* Store() override { return store; }
    plat::WString DataFolder() override { return theSetting.m_strDataFolder; }

    // --- IMediaStoreOwner, forwarded as the tree list does ---
    void AddLocalMedia(tagLocalMedia* media, int32_t) override { delete media; }
    void PostAddDownload(tagChannelDownload* download, int32_t) override { delete download; }
    void AddPlaylist(tagPlaylist* playlist, int32_t code) override {
        branch->AddPlaylist(playlist, code);
    }
    plat::WString GetConfigPlaylistName() override { return branch->GetConfigPlaylistName(); }
    void SetConfigPlaylistName(const plat::WString& name) override {
        branch->SetConfigPlaylistName(name);
    }
    CCritSection& PlaylistLock() override { return branch->PlaylistLock(); }
    bool IsPlaylistMapEmpty() override { return branch->IsPlaylistMapEmpty(); }
    std::vector<tagPlaylistNodeRef> PlaylistNodes() override { return branch->PlaylistNodes(); }
    // Shares the queue with PostEntryBlock, so entries from the store and from the branch are
    // pumped in one posting order.
    void PostPlaylistEntry(tagPlaylistEntryBlock* block) override { posted_.push_back(block); }
    void PostLoadPlaylist(plat::WString* name, MediaTreeItem item) override {
        // Keeps a copy of the name and frees the heap string, as the receiving thread would.
        // LoadRequested in the tests replays these requests against the store.
        loadRequests.emplace_back(*name, item);
        delete name;
    }

    // Hands every posted entry to the branch, as the window's loop does.
    void Pump() {
        // Hands blocks over first in, first out. The loop checks the queue on each pass, so blocks
        // posted while one is handled are pumped too.
        while (!posted_.empty()) {
            tagPlaylistEntryBlock* block = posted_.front();
            posted_.pop_front();
            branch->OnAddPlaylistEntry(block);
        }
    }
    size_t PendingEntries() const { return posted_.size(); }

    // --- reading the tree ---
    std::vector<plat::WString> Texts(MediaTreeItem parent) const {
        // Lists the child texts in insertion order, which is the order the branch appended them.
        std::vector<plat::WString> texts;
        for (FakeNode* child : N(parent)->children) {
            texts.push_back(child->text);
        }
        return texts;
    }
    MediaTreeItem Child(MediaTreeItem parent, const plat::WString& text) const {
        // Returns the first child whose text matches exactly, case included, or nullptr when none
        // matches.
        for (FakeNode* child : N(parent)->children) {
            if (child->text == text) {
                return child;
            }
        }
        return nullptr;
    }
    void Select(std::initializer_list<MediaTreeItem> items) {
        // Replaces the whole selection. An empty list clears it.
        selected_.clear();
        for (MediaTreeItem item : items) {
            selected_.push_back(N(item));
        }
    }

    MediaTreeItem current = nullptr;
    MediaTreeItem lastPlayed = nullptr;
    std::vector<plat::WString> played;
    std::vector<std::pair<plat::WString, int32_t>> reports;
    int stops = 0;
    int32_t playMode = 20;
    std::function<uint32_t(uint32_t)> random;
    std::vector<ShownMessage> messages;
    std::deque<int> answers;
    std::function<void()> duringMessage;
    int toolbarShown = 0;
    std::vector<std::pair<MediaTreeItem, plat::WString>> renames;
    std::vector<plat::WString> located;
    std::vector<plat::WString> properties;
    std::vector<std::vector<plat::WString>> songProperties;
    std::vector<plat::WString> chooserTitles;
    std::vector<plat::WString> chosenFiles;
    plat::WString chosenFolder;
    MediaTreeItem pending = nullptr;
    std::function<bool(tagMediaItemData*, int32_t)> sendHook;
    // Each pair is a playlist name and the node to fill, in request order.
    std::vector<std::pair<plat::WString, MediaTreeItem>> loadRequests;
    int failInserts = 0;
    int refreshes = 0;

private:
    tagMediaItemData* Fixed(int32_t type) {
        // Data for the fixed nodes is owned by fixed_ and freed in the destructor, never through
        // FreeNodeData.
        auto* data = new tagMediaItemData;
        data->type = type;
        fixed_.push_back(data);
        return data;
    }
    FakeNode* NewNode(FakeNode* parent, const plat::WString& text, tagMediaItemData* data) {
        // Each node lives behind a unique_ptr in nodes_, so its address stays fixed while the
        // vector grows. Handles therefore remain valid for the window's lifetime.
        nodes_.push_back(std::make_unique<FakeNode>());
        FakeNode* node = nodes_.back().get();
        node->parent = parent;
        node->text = text;
        node->data = data;
        if (parent != nullptr) {
            parent->children.push_back(node);
        }
        return node;
    }

    std::vector<std::unique_ptr<FakeNode>>
        nodes_;  // deleted nodes stay: stale handles stay readable
    std::vector<tagMediaItemData*> fixed_;
    // Owns the blocks until Pump hands them to the branch or the destructor frees them.
    std::deque<tagPlaylistEntryBlock*> posted_;
    // Kept in selection order. DeleteNode removes deleted nodes from it.
    std::vector<FakeNode*> selected_;
    FakeNode* root_;
    FakeNode* playlists_;
    FakeNode* charts_;
    int iconToken_ = 0;
};

}  // namespace mlc_test
