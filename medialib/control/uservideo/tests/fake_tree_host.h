// A tree for the user-video branch's tests: items in a table with parent,
// children, text, node data, height, expansion and buttons; a real window
// stands in for the tree window so handles, the clipboard and tips work.
// Every call the branch makes is counted or recorded.
#pragma once

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mlc/uservideo/user_video_tree_host.h"

// Every item lives in items_, keyed by its own address, and a handle is that address cast. Get
// looks the address up, so a stale or unknown handle reads as null and is never dereferenced. The
// root is made in the constructor and is never deleted.
class FakeTreeHost : public IUserVideoTreeHost {
public:
    struct Item {
        std::u16string text;
        // Set by InsertItem; a non-null value still present when the host is destroyed fails the
        // test.
        tagMediaItemData* data = nullptr;
        Item* parent = nullptr;
        std::vector<Item*> children;
        bool expanded = false;
        int height = 20;
        // Not owned by the fake; the branch must clear it before the row is deleted.
        CTreeListButtons* buttons = nullptr;
        int top = 0;  // client y of the row, set by Layout()
    };

    FakeTreeHost() {
        window_.CreateEx(0, nullptr, u"Tree", plat::ui::WS_POPUP | plat::ui::WS_VISIBLE, 50, 40,
                         300, 500, plat::fw::HWND{}, 0);
        root_ = New(u"", nullptr);
    }
    // Each item still in the table must have no node data, so the branch has to delete its rows or
    // free their data before the host goes away.
    ~FakeTreeHost() override {
        window_.DestroyWindow();
        for (auto& [item, owned] : items_) {
            EXPECT_EQ(owned->data, nullptr) << "node data left on a deleted tree";
        }
    }

    // ---- IUserVideoTreeHost
    HTREELISTITEM GetRootItem() override { return H(root_); }
    HTREELISTITEM InsertItem(const std::u16string& text, tagMediaItemData* data,
                             HTREELISTITEM parent, HTREELISTITEM after, bool) override {
        // The counter goes up before the parent is checked, so a call with a bad parent still
        // counts. Example: failInsertNumber 3 makes the third call fail. The default of -1 never
        // matches, because the count starts at 1.
        if (++insertCalls == failInsertNumber) {
            return nullptr;
        }
        Item* p = Get(parent);
        if (p == nullptr) {
            return nullptr;
        }
        Item* item = New(text, p);
        item->data = data;
        auto& siblings = p->children;
        if (after == kInsertFirst) {
            siblings.insert(siblings.begin(), item);
        } else if (after == kInsertLast) {
            siblings.push_back(item);
        } else {
            auto it = std::find(siblings.begin(), siblings.end(), Get(after));
            siblings.insert(it == siblings.end() ? siblings.end() : it + 1, item);
        }
        return H(item);
    }
    void DeleteItem(HTREELISTITEM item, bool) override {
        Item* i = Get(item);
        // The root and unknown handles are ignored, so deleting twice does nothing the second
        // time.
        if (i == nullptr || i == root_) {
            return;
        }
        EXPECT_EQ(i->buttons, nullptr) << "buttons left on a deleted row";
        // Children go first, each removal erasing from this vector, so front() reaches each one.
        // deleted counts every row removed: a row with two children adds 3.
        while (!i->children.empty()) {
            DeleteItem(H(i->children.front()), false);
        }
        auto& siblings = i->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), i));
        i->data = nullptr;  // the branch freed it
        items_.erase(i);
        ++deleted;
    }
    // The only place the fake frees node data.
    void FreeItemData(tagMediaItemData* data) override { delete data; }
    bool IsValidItem(HTREELISTITEM item) override { return Get(item) != nullptr; }
    tagMediaItemData* GetItemData(HTREELISTITEM item) override {
        Item* i = Get(item);
        return i != nullptr ? i->data : nullptr;
    }
    void SetItemText(HTREELISTITEM item, const std::u16string& text, bool) override {
        if (Item* i = Get(item)) {
            i->text = text;
        }
    }
    HTREELISTITEM GetChildItem(HTREELISTITEM item) override {
        Item* i = Get(item);
        return i != nullptr && !i->children.empty() ? H(i->children.front()) : nullptr;
    }
    HTREELISTITEM GetNextSiblingItem(HTREELISTITEM item) override {
        Item* i = Get(item);
        // The root has no parent and therefore no siblings.
        if (i == nullptr || i->parent == nullptr) {
            return nullptr;
        }
        auto& s = i->parent->children;
        auto it = std::find(s.begin(), s.end(), i);
        return it + 1 != s.end() ? H(*(it + 1)) : nullptr;
    }
    bool IsExpanded(HTREELISTITEM item) override {
        Item* i = Get(item);
        return i != nullptr && i->expanded;
    }
    void Expand(HTREELISTITEM item, bool expand, bool) override {
        if (Item* i = Get(item)) {
            i->expanded = expand;
        }
    }
    // Returns hot only while it names a live item, so a test can leave it set after that row has
    // been deleted.
    HTREELISTITEM GetHotItem() override { return Get(hot) != nullptr ? hot : nullptr; }
    void SetItemHeight(HTREELISTITEM item, int height, bool) override {
        if (Item* i = Get(item)) {
            i->height = height;
        }
    }
    bool GetItemRect(HTREELISTITEM item, plat::fw::RECT* rect) override {
        // Layout is redone on every call. A row under a collapsed parent keeps top -1 and gets no
        // rectangle, and every row is 280 pixels wide.
        Layout();
        Item* i = Get(item);
        if (i == nullptr || i->top < 0) {
            return false;
        }
        *rect = {0, i->top, 280, i->top + i->height};
        return true;
    }
    void RepaintItem(HTREELISTITEM) override { ++repaints; }
    void Refresh() override { ++refreshes; }
    void EnsureVisible(HTREELISTITEM) override {}
    void SetItemButtons(HTREELISTITEM item, CTreeListButtons* buttons) override {
        if (Item* i = Get(item)) {
            i->buttons = buttons;
        }
    }
    CTreeListButtons* GetItemButtons(HTREELISTITEM item) override {
        Item* i = Get(item);
        return i != nullptr ? i->buttons : nullptr;
    }
    plat::fw::HWND GetTreeWindow() override { return window_.GetSafeHwnd(); }
    plat::fw::HWND GetPlayerWindow() override { return player; }
    int ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                       plat::fw::UINT type) override {
        boxes.push_back({text, caption, type});
        // Answers are used in order. With none left the box returns IDCANCEL, and every box is
        // recorded either way.
        if (answers.empty()) {
            return plat::ui::IDCANCEL;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void PlayFile(HTREELISTITEM item, const std::u16string& path) override {
        played.push_back({item, path});
    }
    void HideTips() override { ++hideTips; }
    void ShowErrorTip(int x, int y, const std::u16string& text) override {
        errorTips.push_back({x, y, text});
    }
    void ShowListTip(int x, int y, int type, HTREELISTITEM item) override {
        listTips.push_back({x, y, type, item});
    }
    void SetHandCursor() override { ++handCursors; }
    plat::fw::HBITMAP GetSkinImage(int id) override {
        // The handle is just the id cast to a pointer, so a test can tell which image was asked
        // for; it is not a real bitmap.
        return reinterpret_cast<plat::fw::HBITMAP>(static_cast<intptr_t>(id));
    }

    // ---- For tests.
    std::vector<HTREELISTITEM> Children(HTREELISTITEM item) {
        std::vector<HTREELISTITEM> out;
        if (Item* i = Get(item)) {
            for (Item* child : i->children) {
                out.push_back(H(child));
            }
        }
        return out;
    }
    std::u16string Text(HTREELISTITEM item) {
        Item* i = Get(item);
        return i != nullptr ? i->text : u"<none>";
    }
    int Height(HTREELISTITEM item) { return Get(item)->height; }
    // Rows one after another from y 0 while their parents are expanded.
    void Layout() {
        // Example: root children A (height 20, expanded, with child A1 of height 20) and then B
        // give A top 0, A1 top 20, B top 40. The root's own top stays -1.
        int y = 0;
        for (auto& [key, item] : items_) {
            item->top = -1;
        }
        LayoutChildren(root_, &y);
    }
    // Places each button of a row: 30 pixels wide, 4 apart, in the row's lower half.
    void PlaceButtons(HTREELISTITEM row) {
        // The row must be visible and must already have buttons. The first button spans x 10 to 40
        // and the second x 44 to 74, each from 22 to 36 below the row's top.
        plat::fw::RECT r;
        ASSERT_TRUE(GetItemRect(row, &r));
        int x = 10;
        for (tagItemButton* b : *GetItemButtons(row)) {
            b->rcButton = {x, r.top + 22, x + 30, r.top + 36};
            x += 34;
        }
    }
    size_t Count() const { return items_.size(); }

    struct Box {
        std::u16string text, caption;
        plat::fw::UINT type;
    };
    struct Tip {
        int x, y;
        std::u16string text;
    };
    struct ListTip {
        int x, y, type;
        HTREELISTITEM item;
    };
    int insertCalls = 0;
    int failInsertNumber = -1;  // this insert (counted from 1) fails
    HTREELISTITEM hot = nullptr;
    plat::fw::HWND player{};
    std::deque<int> answers;
    std::vector<Box> boxes;
    std::vector<std::pair<HTREELISTITEM, std::u16string>> played;
    std::vector<Tip> errorTips;
    std::vector<ListTip> listTips;
    int repaints = 0, refreshes = 0, hideTips = 0, handCursors = 0, deleted = 0;

private:
    Item* New(const std::u16string& text, Item* parent) {
        auto owned = std::make_unique<Item>();
        owned->text = text;
        owned->parent = parent;
        Item* raw = owned.get();
        items_[raw] = std::move(owned);
        return raw;
    }
    static HTREELISTITEM H(Item* item) { return reinterpret_cast<HTREELISTITEM>(item); }
    Item* Get(HTREELISTITEM item) {
        // Returns the stored key, the same pointer, only when that item is still in the table.
        auto it = items_.find(reinterpret_cast<Item*>(item));
        return it != items_.end() ? it->first : nullptr;
    }
    void LayoutChildren(Item* parent, int* y) {
        for (Item* child : parent->children) {
            child->top = *y;
            *y += child->height;
            if (child->expanded) {
                LayoutChildren(child, y);
            }
        }
    }

    plat::fw::CWnd window_;
    Item* root_;
    // Keyed by address, so iteration order follows memory. Only the reset loop in Layout and the
    // destructor's check iterate it, and neither depends on order.
    std::map<Item*, std::unique_ptr<Item>> items_;
};
