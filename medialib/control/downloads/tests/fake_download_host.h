// Test equipment for the download rows: a tree window that keeps its nodes
// in memory, answers questions and menus from a script, and logs every call
// that leaves the window (copy data, plays, statistics, store saves,
// events, posts to the engine thread) as one line each. Messages the
// branch posts to its own window wait in a queue until Pump() hands them
// back, as the window's loop would.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mlc/downloads/download_branch.h"
#include "mlr/tree_messages.h"
#include "platform/ui/message_box.h"

namespace mld_test {

// Converts a UTF-16 tree text to UTF-8, so row names and log lines can be compared against plain
// string literals in the tests.
inline std::string U8(const plat::WString& text) {
    return plat::Utf16ToUtf8(text);
}

// Stands in for the tree window as an in-memory tree of Nodes, where each MediaTreeItem is a Node*
// cast back by AsNode. The branch reads and changes rows through the overrides, which record their
// outside effects as lines in `log` for the tests to read back with TakeLog.
class FakeDownloadHost : public IDownloadTreeHost {
public:
    // One tree item. The host owns every Node through nodes_, but it owns only the fixed groups'
    // data, never a row's.
    struct Node {
        plat::WString text;
        tagMediaItemData* data = nullptr;
        Node* parent = nullptr;
        std::vector<Node*> children;
        bool expanded = false;
    };

    // Builds the three fixed nodes. The root has no parent, and the downloading group comes before
    // the downloaded group under it.
    FakeDownloadHost() {
        root_ = NewNode(nullptr, download_text::kMyDownloads, kNodeMyDownloads);
        downloading_ = NewNode(root_, download_text::kDownloading, kNodeDownloading);
        downloaded_ = NewNode(root_, download_text::kDownloaded, kNodeDownloaded);
    }
    // Frees only the fixed groups' data. Row data is freed by the branch through FreeItemData, and
    // the Nodes go with nodes_.
    ~FakeDownloadHost() override {
        for (auto& data : fixedData_) {
            delete data;
        }
    }

    // --- script and log ---
    std::vector<std::string> log;
    // Answers are taken from the front. For example, with {IDNO} queued, the first box returns
    // IDNO and every later one returns IDYES.
    std::deque<int> answers;  // message box answers; IDYES when empty
    // Runs inside a question, as the box's modal loop would run messages.
    std::function<void()> duringQuestion;
    // Returned by EngineMessageThreadId.
    uint32_t engineThreadId = 4242;
    // Read by EngineThreadIdSlot with an unchecked index, so only 0 and 1 may be asked for.
    uint32_t slots[2] = {0, 0};
    // Must be set before Pump or Dispatch, which call through it.
    CDownloadBranch* branch = nullptr;
    // Posts from PostToTree, kept here until Pump. Pointers ride in wParam and lParam; the queue
    // does not own them.
    std::deque<std::tuple<uint32_t, plat::ui::WParam, plat::ui::LParam>> posted;
    // Returned by SelectedItems. DeleteItem removes a deleted node from it.
    std::vector<Node*> selection;
    // Runs after the "save" line is logged, so a test can act at the moment of a store save.
    std::function<void(const tagChannelDownload*)> onSave;

    // Hands every queued post back to the branch, as the window's loop does.
    void Pump() {
        // Runs until the queue is empty. Posts the branch makes while handling one message are
        // appended and handled in the same Pump.
        while (!posted.empty()) {
            // Copies the entry out before popping it, because Dispatch may push new posts onto the
            // queue.
            auto [message, wParam, lParam] = posted.front();
            posted.pop_front();
            Dispatch(message, wParam, lParam);
        }
    }
    // Routes the three messages the branch posts to itself to its handlers. Any other message is
    // recorded as a test failure.
    void Dispatch(uint32_t message, plat::ui::WParam wParam, plat::ui::LParam lParam) {
        switch (message) {
            case WM_MTL_ADD_DOWNLOAD:
                branch->OnDownloadAdded(reinterpret_cast<tagChannelDownload*>(wParam), lParam);
                break;
            case WM_MTL_DOWNLOAD_FINISHED:
                branch->OnDownloadFinished(reinterpret_cast<tagMediaItemData*>(wParam));
                break;
            case WM_MTL_DISK_FULL:
                branch->OnDiskFull(reinterpret_cast<tagChannelDownload*>(wParam),
                                   reinterpret_cast<tagMediaItemData*>(lParam));
                break;
            default:
                ADD_FAILURE() << "unexpected post " << message;
        }
    }

    Node* Root() { return root_; }
    Node* Downloading() { return downloading_; }
    Node* Downloaded() { return downloaded_; }
    // Names of the rows under a group, in order.
    std::vector<std::string> Names(Node* group) const {
        // Row names in the group's child order.
        std::vector<std::string> names;
        for (Node* child : group->children) {
            names.push_back(U8(child->text));
        }
        return names;
    }
    // Searches only the direct children of the two groups, downloading first, so a name found in
    // both returns the downloading row. Returns nullptr when no row has the name.
    Node* Find(const std::string& name) {
        for (Node* group : {downloading_, downloaded_}) {
            for (Node* child : group->children) {
                if (U8(child->text) == name) {
                    return child;
                }
            }
        }
        return nullptr;
    }
    // The node's data must not be null. A deleted row is no longer a child, so it is not found and
    // this returns nullptr.
    tagChannelDownload* Record(const std::string& name) {
        Node* node = Find(name);
        return node != nullptr ? static_cast<tagChannelDownload*>(node->data->record) : nullptr;
    }
    // Returns the lines gathered so far and leaves the log empty.
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

    // --- IDownloadTreeHost ---
    plat::ui::Hwnd TreeWindow() override { return plat::ui::Hwnd{0x1234}; }
    // Only queues the post. The branch's handler runs later, when Pump is called.
    void PostToTree(uint32_t message, plat::ui::WParam wParam, plat::ui::LParam lParam) override {
        posted.emplace_back(message, wParam, lParam);
    }
    // Any other node type gets nullptr.
    MediaTreeItem FixedNode(int32_t type) override {
        return type == kNodeMyDownloads   ? root_
               : type == kNodeDownloading ? downloading_
               : type == kNodeDownloaded  ? downloaded_
                                          : nullptr;
    }
    // Returns a copy of the child list, so the tree may change while the caller walks it. The
    // parent must not be null.
    std::vector<MediaTreeItem> Children(MediaTreeItem parent) override {
        std::vector<MediaTreeItem> items;
        for (Node* child : AsNode(parent)->children) {
            items.push_back(child);
        }
        return items;
    }
    // A null item gives null data.
    tagMediaItemData* ItemData(MediaTreeItem item) override {
        return item != nullptr ? AsNode(item)->data : nullptr;
    }
    MediaTreeItem ParentOf(MediaTreeItem item) override { return AsNode(item)->parent; }
    // Appends the new node as the last child of the parent. nodes_ keeps the Node; the data stays
    // owned by the caller.
    MediaTreeItem InsertLast(MediaTreeItem parent, const plat::WString& text,
                             tagMediaItemData* data) override {
        auto node = std::make_unique<Node>();
        node->text = text;
        node->data = data;
        node->parent = AsNode(parent);
        node->parent->children.push_back(node.get());
        nodes_.push_back(std::move(node));
        return nodes_.back().get();
    }
    // Detaches the node and clears its data without freeing it; the branch frees data through
    // FreeItemData. The Node object lives on in nodes_, so stale pointers still point to memory
    // that exists. The node must still be a child of its parent.
    void DeleteItem(MediaTreeItem item) override {
        Node* node = AsNode(item);
        auto& siblings = node->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), node));
        std::erase(selection, node);
        node->parent = nullptr;
        node->data = nullptr;
    }
    void FreeItemData(tagMediaItemData* data) override { delete data; }
    bool IsExpanded(MediaTreeItem item) override { return AsNode(item)->expanded; }
    // Logs "expand <name>".
    void Expand(MediaTreeItem item) override {
        AsNode(item)->expanded = true;
        log.push_back("expand " + U8(AsNode(item)->text));
    }
    // Replaces the whole selection and logs only a "select" line, with no "show" line.
    void SelectOnly(MediaTreeItem item) override {
        selection = {AsNode(item)};
        log.push_back("select " + U8(AsNode(item)->text));
    }
    void EnsureVisible(MediaTreeItem item) override {
        log.push_back("show " + U8(AsNode(item)->text));
    }
    std::vector<MediaTreeItem> SelectedItems() override {
        return {selection.begin(), selection.end()};
    }
    void RepaintNow() override {}
    void Invalidate() override {}
    // Logs "box <caption> <type> <text>". duringQuestion runs at most once, because it is cleared
    // before it runs, so a box opened from inside it does not run it again.
    int MessageBox(const plat::WString& text, const plat::WString& caption,
                   uint32_t type) override {
        log.push_back("box " + U8(caption) + " " + std::to_string(type) + " " + U8(text));
        if (duringQuestion) {
            auto run = std::exchange(duringQuestion, nullptr);
            run();
        }
        if (answers.empty()) {
            return plat::ui::IDYES;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The bytes are shown through Bytes, so a call with no data logs just "player <code>".
    void SendToPlayer(uint32_t code, const std::string& bytes) override {
        log.push_back("player " + std::to_string(code) + Bytes(bytes));
    }
    void SendToList(uint32_t code, const std::string& bytes) override {
        log.push_back("list " + std::to_string(code) + Bytes(bytes));
    }
    void PlayUrl(const plat::WString& address) override { log.push_back("play " + U8(address)); }
    void ClearCurrentPlayItem() override { log.push_back("clear current"); }
    void ReportLocalPlay(const plat::WString& path, int32_t playType) override {
        log.push_back("report " + std::to_string(playType) + " " + U8(path));
    }
    void FireMLEvent() override { log.push_back("MLEvent"); }
    void SaveDownload(const tagChannelDownload* download) override {
        log.push_back("save " + U8(download->name));
        if (onSave) {
            onSave(download);
        }
    }
    void RemoveDownload(const tagChannelDownload* download) override {
        log.push_back("remove " + U8(download->name));
    }
    void AddMediaFile(const plat::WString& path) override { log.push_back("local " + U8(path)); }
    void LocateFile(const plat::WString& path) override { log.push_back("locate " + U8(path)); }
    void ShowOnlineFileProperty(tagChannelDownload* download) override {
        log.push_back("property " + U8(download->name));
    }
    uint32_t EngineMessageThreadId() override { return engineThreadId; }
    void PostToEngineThread(uint32_t message) override {
        log.push_back("engine thread " + std::to_string(message));
    }
    uint32_t EngineThreadIdSlot(int index) override { return slots[index]; }

private:
    static Node* AsNode(MediaTreeItem item) { return static_cast<Node*>(item); }
    // Empty bytes give an empty string. Otherwise the text starts with a space and each NUL is
    // written as the two characters \0, so "ab\0" becomes " ab\0".
    static std::string Bytes(const std::string& bytes) {
        if (bytes.empty()) {
            return "";
        }
        std::string text = " ";
        for (char c : bytes) {
            text += c == '\0' ? std::string("\\0") : std::string(1, c);
        }
        return text;
    }
    // Makes a fixed node whose data the host owns through fixedData_, and hangs it under the
    // parent unless the parent is null.
    Node* NewNode(Node* parent, const char16_t* text, int32_t type) {
        auto* data = new tagMediaItemData;
        data->type = type;
        fixedData_.push_back(data);
        auto node = std::make_unique<Node>();
        node->text = text;
        node->data = data;
        node->parent = parent;
        if (parent != nullptr) {
            parent->children.push_back(node.get());
        }
        nodes_.push_back(std::move(node));
        return nodes_.back().get();
    }

    // Owns every Node ever made, deleted rows included, until the host is destroyed.
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<tagMediaItemData*> fixedData_;
    Node* root_;
    Node* downloading_;
    Node* downloaded_;
};

// A download record as the engine thread makes one: disk check 0.
inline tagChannelDownload* NewDownload(const std::string& name, const std::string& address,
                                       int32_t state = kDownloadStopped, float percent = 0) {
    // The caller owns the record. For example, the name "x" gives fullPath D:\Down\x.rmvb.
    auto* d = new tagChannelDownload;
    d->name = plat::Utf8ToUtf16(name);
    d->address = plat::Utf8ToUtf16(address);
    d->saveDir = u"D:\\Down";
    d->saveFileName = plat::Utf8ToUtf16(name + ".rmvb");
    d->fullPath = d->saveDir + u"\\" + d->saveFileName;
    d->state = state;
    d->percent = percent;
    d->noDiskCheck = 0;
    return d;
}

}  // namespace mld_test
