// A tree list in a pop-up for the tests, with a subclass that records what
// the list asks of it: the rows it paints, the hot-item calls and the
// scroll requests that reach the window.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "mls/treelist/tree_list_ctrl.h"
#include "platform/ui/display.h"
#include "platform/ui/message.h"
#include "platform/ui/message_ids.h"

namespace mls_test {

namespace ui = plat::ui;

// CRecordingList overrides the list's hooks to record each call. Where the base does work
// (WindowProc, LayoutColumns), the override forwards to it, so recording leaves the list's
// behaviour unchanged. The accessors expose protected state for the tests to read.
class CRecordingList : public CTreeListCtrl {
public:
    // DrawItem is called once per painted row, in paint order. Filling the row's rect lets a test
    // also read the result from pixels.
    void DrawItem(tagTreeListDrawItem* draw) override {
        painted.push_back(draw->nRow);
        paintedRects.push_back(draw->rcItem);
        paintedTexts.push_back(draw->strText);
        if (draw->pDC != nullptr) {
            draw->pDC->FillSolidRect(&draw->rcItem, ui::Rgb(200, 40, 40));
        }
    }
    void DrawBackground(CDC* dc, RECT rcList) override {
        ++backgrounds;
        dc->FillSolidRect(&rcList, ui::Rgb(10, 10, 10));
    }
    void OnHotItemChanged() override { ++hotChanges; }
    // For WM_VSCROLL, the low word of wParam is the scroll code. The code is recorded before the
    // message is handled, so the scroll messages that OnMouseWheel sends to the window can be
    // counted.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == ui::WM_VSCROLL) {
            scrollCodes.push_back(static_cast<int>(ui::LoWord(wParam)));
        }
        return CTreeListCtrl::WindowProc(message, wParam, lParam);
    }
    void LayoutColumns(CWnd* header) override {
        ++columnLayouts;
        CTreeListCtrl::LayoutColumns(header);
    }

    // What the tests read of the list's state.
    const RECT& ListRect() const { return m_rcList; }
    int HeaderBottom() const { return m_rcHeader.bottom; }
    const std::vector<tagTreeListItem*>& Rows() const { return m_visibleRows; }
    size_t MapSize() const { return m_itemMap.size(); }
    size_t DataMapSize() const { return m_dataMap.size(); }
    void SetSingleExpand(BOOL on) { m_bSingleExpand = on; }

    // painted, paintedRects and paintedTexts grow in step, one entry per DrawItem call, and Paint
    // clears all three.
    std::vector<int> painted;
    std::vector<RECT> paintedRects;
    std::vector<CString> paintedTexts;
    std::vector<int> scrollCodes;
    int backgrounds = 0;
    int hotChanges = 0;
    int columnLayouts = 0;
};

// A null window handle drains every queued message of the thread. This includes the refresh that
// other threads post to the list, and the loop returns once the queue is empty.
inline void Pump() {
    ui::Msg msg;
    while (ui::PeekMessage(&msg, ui::Hwnd{}, 0, 0, ui::PM_REMOVE)) {
        ui::TranslateMessage(msg);
        ui::DispatchMessage(msg);
    }
}

// The list is a 300×240 child of a visible 340×280 pop-up. It has two columns, 200 and 48 wide,
// and the screen size is fixed before any window is created.
class TreeListWindowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 240;

    void SetUp() override {
        ui::SetScreenSize(ui::Size{800, 600});
        ASSERT_TRUE(parent_.CreateEx(0, nullptr, u"Host", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0,
                                     kWidth + 40, kHeight + 40, HWND{}, 0));
        ASSERT_TRUE(list_.Create(u"", ui::WS_CHILD | ui::WS_VISIBLE, RECT{0, 0, kWidth, kHeight},
                                 &parent_, 0));
        list_.InsertColumn(0, u"Name", 0, 200);
        list_.InsertColumn(1, u"State", 1, 48);
        // Refresh and then Pump, so the header is laid out and ListRect holds its final value
        // before a test reads it.
        list_.Refresh();
        Pump();
    }
    void TearDown() override {
        // The list goes before its parent. Its OnDestroy deletes all items.
        list_.DestroyWindow();
        parent_.DestroyWindow();
        Pump();
    }

    // A root with `count` children of the given height, root expanded and
    // hidden, laid out.
    std::vector<tagTreeListItem*> Children(int count, int height = 20) {
        // With no parent on an empty list, the insertion becomes the root.
        tagTreeListItem* root = list_.InsertItem(u"root", nullptr, nullptr, nullptr, TRUE, FALSE);
        std::vector<tagTreeListItem*> items;
        for (int i = 0; i < count; ++i) {
            items.push_back(list_.InsertItem(u"item", nullptr, root, nullptr, TRUE, FALSE));
            list_.SetItemHeight(items.back(), height, FALSE);
        }
        // With the root hidden and expanded, child i is row i.
        list_.SetShowRoot(FALSE);
        list_.Expand(root, FALSE);
        list_.Refresh();
        Pump();
        return items;
    }
    void Paint() {
        list_.painted.clear();
        list_.paintedRects.clear();
        list_.paintedTexts.clear();
        // RDW_UPDATENOW paints synchronously, so the records are filled when RedrawWindow returns.
        list_.RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_UPDATENOW);
        Pump();
    }
    CPoint RowPoint(tagTreeListItem* item) {
        // The point is the middle of the row as last painted, at x 10. It has meaning only after a
        // paint has set rcPaint.
        return CPoint(10, (item->rcPaint.top + item->rcPaint.bottom) / 2);
    }
    // Packs the point into the lParam that mouse messages carry.
    static LPARAM At(CPoint p) { return ui::MakeLParam(p.x, p.y); }

    CWnd parent_;
    CRecordingList list_;
};

}  // namespace mls_test
