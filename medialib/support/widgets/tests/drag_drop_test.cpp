// Drag and drop of tree items: the payload, the drop target's owner check
// and the drop rules applied to live items, and one drag by pointer input.
#include "mls/treelist/drag_drop.h"

#include <cstring>

#include "fake_media_list.h"
#include "kit_fixture.h"

namespace {

using namespace plat::fw;
namespace ui = plat::ui;
using kit_test::ServiceCall;

// The list starts a drag of a local media file or playlist entry on a
// button press, as the media tree list does.
class CDragList : public kit_test::CFakeMediaList {
public:
    // Holds the drop target that SetUp registers on this list.
    CDragDrop dragDrop;
    // 0xFF marks that no drag has started. The pointer test expects DROPEFFECT_MOVE here
    // afterwards.
    DROPEFFECT lastDrag = 0xFF;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        const LRESULT result = CFakeMediaList::WindowProc(message, wParam, lParam);
        // After the base handles the press, a drag starts for a local media file or playlist entry
        // under the point.
        if (message == ui::WM_LBUTTONDOWN) {
            tagTreeListItem* item =
                HitTest(CPoint(ui::XFromLParam(lParam), ui::YFromLParam(lParam)));
            const auto* data = static_cast<tagMediaItemData*>(GetItemData(item));
            if (data != nullptr &&
                (data->type == kNodeLocalMedia || data->type == kNodePlaylistEntry)) {
                lastDrag = dragDrop.DragItem(item);
            }
        }
        return result;
    }
};

class DragDropTest : public kit_test::KitTest {
protected:
    // Builds two categories and two playlists, with two children under the first of each, then
    // wires the owner before registering the drop target.
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_TRUE(
            list_.Create(u"list", ui::WS_CHILD | ui::WS_VISIBLE, RECT{0, 0, 400, 300}, &stage_, 1));
        categoryA_ = list_.Add(u"Films", kNodeCategory, nullptr);
        categoryB_ = list_.Add(u"Music", kNodeCategory, nullptr);
        mediaA1_ = list_.Add(u"a1.avi", kNodeLocalMedia, categoryA_);
        mediaA2_ = list_.Add(u"a2.avi", kNodeLocalMedia, categoryA_);
        playlist1_ = list_.Add(u"List 1", kNodePlaylist, nullptr);
        playlist2_ = list_.Add(u"List 2", kNodePlaylist, nullptr);
        entry1_ = list_.Add(u"e1.mp3", kNodePlaylistEntry, playlist1_);
        entry2_ = list_.Add(u"e2.mp3", kNodePlaylistEntry, playlist1_);
        // Expanding these groups gives their children rows, which RowPoint needs.
        for (tagTreeListItem* group : {categoryA_, playlist1_}) {
            list_.Expand(group, FALSE);
        }
        list_.Refresh();
        list_.dragDrop.m_dropTarget.m_pOwnerWnd = &list_;
        ASSERT_TRUE(list_.dragDrop.m_dropTarget.Register(&list_));
        Pump();
    }
    void TearDown() override {
        list_.dragDrop.m_dropTarget.Revoke();
        KitTest::TearDown();
    }
    // A point on the item's row, in the list's client coordinates.
    CPoint RowPoint(tagTreeListItem* item) {
        CRect client;
        list_.GetClientRect(&client);
        // Scans down at x 30 for the first row hit by the item, and returns a point 2 pixels lower
        // so it falls inside that row.
        for (int y = client.top; y < client.bottom; ++y) {
            if (list_.HitTest(CPoint(30, y)) == item) {
                return CPoint(30, y + 2);
            }
        }
        ADD_FAILURE() << "no row";
        return CPoint(-1, -1);
    }
    // Puts raw bytes under the drag format, so tests can build short, foreign or stale payloads.
    static ui::DragData Payload(const void* bytes, size_t size) {
        ui::DragData data;
        const auto* p = static_cast<const unsigned char*>(bytes);
        data.formats[CDragDrop::GetClipFormat()] = std::vector<unsigned char>(p, p + size);
        return data;
    }
    // The payload is the item pointer's own bytes, so a deleted item's pointer can still be sent.
    static ui::DragData ItemPayload(tagTreeListItem* item) { return Payload(&item, sizeof(item)); }

    // Calls the drop target directly, with the list as the window.
    DROPEFFECT Over(const ui::DragData& data, tagTreeListItem* target) {
        COleDataObject object;
        object.Attach(&data);
        return list_.dragDrop.m_dropTarget.OnDragOver(&list_, &object, 0, RowPoint(target));
    }
    BOOL Drop(const ui::DragData& data, tagTreeListItem* target) {
        COleDataObject object;
        object.Attach(&data);
        return list_.dragDrop.m_dropTarget.OnDrop(&list_, &object, DROPEFFECT_MOVE,
                                                  RowPoint(target));
    }

    CDragList list_;
    tagTreeListItem* categoryA_ = nullptr;
    tagTreeListItem* categoryB_ = nullptr;
    tagTreeListItem* mediaA1_ = nullptr;
    tagTreeListItem* mediaA2_ = nullptr;
    tagTreeListItem* playlist1_ = nullptr;
    tagTreeListItem* playlist2_ = nullptr;
    tagTreeListItem* entry1_ = nullptr;
    tagTreeListItem* entry2_ = nullptr;
};

TEST_F(DragDropTest, RulesOverLiveItems) {
    struct Case {
        tagTreeListItem* source;
        tagTreeListItem* target;
        DROPEFFECT over;
        BOOL dropped;
        std::string call;  // the service the drop calls, or empty
    };
    // Dropping on its own group is accepted with no service call. A sibling item refuses the drop,
    // other kinds of group give no effect, and groups themselves cannot be dragged.
    const Case cases[] = {
        {mediaA1_, categoryB_, DROPEFFECT_MOVE, TRUE, "MoveToCategory"},
        {mediaA1_, categoryA_, DROPEFFECT_MOVE, TRUE, ""},
        {mediaA1_, mediaA2_, DROPEFFECT_MOVE, FALSE, ""},
        {mediaA1_, playlist2_, DROPEFFECT_NONE, FALSE, ""},
        {entry1_, playlist2_, DROPEFFECT_MOVE, TRUE, "MoveToPlaylist"},
        {entry1_, playlist1_, DROPEFFECT_MOVE, TRUE, ""},
        {entry1_, entry2_, DROPEFFECT_MOVE, FALSE, ""},
        {entry1_, categoryB_, DROPEFFECT_NONE, FALSE, ""},
        {categoryA_, categoryB_, DROPEFFECT_NONE, FALSE, ""},
        {playlist1_, playlist2_, DROPEFFECT_NONE, FALSE, ""},
    };
    for (const Case& c : cases) {
        tagTreeListItem* source = c.source;
        tagTreeListItem* target = c.target;
        // Cleared per case, so each expectation sees only its own calls.
        list_.calls.clear();
        const ui::DragData data = ItemPayload(source);
        // Prints the source's data on failure to tell the cases apart.
        EXPECT_EQ(Over(data, target), c.over) << list_.GetItemData(source);
        EXPECT_EQ(Drop(data, target), c.dropped);
        if (c.call.empty()) {
            EXPECT_TRUE(list_.calls.empty());
        } else {
            EXPECT_EQ(list_.calls,
                      std::vector<ServiceCall>{(ServiceCall{c.call, 0, source, target})});
        }
    }
}

TEST_F(DragDropTest, ForeignShortStaleAndMisdirectedDragsAreRefused) {
    // Another format only.
    ui::DragData foreign;
    foreign.formats[ui::RegisterClipboardFormat("SomethingElse")] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Over(foreign, categoryB_), DROPEFFECT_NONE);
    EXPECT_FALSE(Drop(foreign, categoryB_));
    // Half a pointer: never read past the block.
    const uint32_t half = 0x1234;
    EXPECT_EQ(Over(Payload(&half, sizeof(half)), categoryB_), DROPEFFECT_NONE);
    // An item deleted during the drag.
    tagTreeListItem* gone = list_.Add(u"gone.avi", kNodeLocalMedia, categoryA_);
    const ui::DragData stale = ItemPayload(gone);
    // Deleted after the payload is built, so the payload holds a pointer that no longer belongs to
    // the list.
    list_.DeleteItem(gone, TRUE);
    EXPECT_EQ(Over(stale, categoryB_), DROPEFFECT_NONE);
    EXPECT_FALSE(Drop(stale, categoryB_));
    // Over another window, or with no owner.
    const ui::DragData good = ItemPayload(mediaA1_);
    COleDataObject object;
    object.Attach(&good);
    // The window given is the stage, not the list, so the owner check fails.
    EXPECT_EQ(list_.dragDrop.m_dropTarget.OnDragOver(&stage_, &object, 0, RowPoint(categoryB_)),
              DROPEFFECT_NONE);
    // With the owner cleared, both drag over and drop are refused.
    list_.dragDrop.SetOwnerWnd(nullptr);
    EXPECT_EQ(Over(good, categoryB_), DROPEFFECT_NONE);
    EXPECT_FALSE(Drop(good, categoryB_));
    EXPECT_TRUE(list_.calls.empty());
}

TEST_F(DragDropTest, PointerDragMovesAFileToAnotherCategory) {
    CPoint from = RowPoint(mediaA1_);
    CPoint to = RowPoint(categoryB_);
    list_.ClientToScreen(&from);
    list_.ClientToScreen(&to);
    automation_->SendMouse({ui::MouseAction::Down, ui::MouseButton::Left, from});
    // The moves between press and release, including the small one at the target, let the drag
    // reach the category before the button is released.
    automation_->SendMouse({ui::MouseAction::Move, ui::MouseButton::Left, {from.x, from.y + 10}});
    automation_->SendMouse({ui::MouseAction::Move, ui::MouseButton::Left, to});
    automation_->SendMouse({ui::MouseAction::Move, ui::MouseButton::Left, {to.x + 2, to.y}});
    automation_->SendMouse({ui::MouseAction::Up, ui::MouseButton::Left, {to.x + 2, to.y}});
    // Lets the queued input and the drag be processed before checking.
    Pump();
    EXPECT_EQ(list_.lastDrag, DROPEFFECT_MOVE);
    EXPECT_EQ(list_.calls,
              std::vector<ServiceCall>{(ServiceCall{"MoveToCategory", 0, mediaA1_, categoryB_})});
}

}  // namespace
