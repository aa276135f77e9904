// CTreeListCtrl: the owner-drawn tree list of the media library. A window
// with a header child above a list of rows, where every row is one item of
// a tree; a subclass paints the background and the rows through the
// virtual hooks.
//
// Threads: the services change and read items from their own threads while
// the window paints and answers the mouse. Every operation takes the one
// re-entrant lock `m_lock` and first checks an item against `m_itemMap`, so
// a pointer that another thread deleted meanwhile is refused (NULL, FALSE
// or 0) without its memory being read. A refresh asked from a thread other
// than the window's rebuilds the rows at once and leaves the layout and the
// repaint to the window's own thread (it never waits for that thread while
// holding the lock).
#pragma once

#include <cstdint>

#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mls/skin/window_names.h"

class CSkin;

// One button drawn inside a row (the media tree's row buttons). The item
// that holds a list of them frees the list with the item.
struct tagTreeListButton {
    RECT rcButton{};        // where it was last drawn, client coordinates
    CString strText;        // label
    CString strSecondText;  // second text; nothing reads it
    BOOL bHot = FALSE;      // the pointer is over it
    BOOL bPressed = FALSE;  // the left button went down on it
    int nReserved = 0;
    int enabled = 1;           // a click counts only while set
    UINT nCommandId = 0;       // the command a click runs
    HBITMAP hImage = nullptr;  // skin image, borrowed from theSkinResource
    int nExtra = 0;
};
// The control's name for the same record.
using tagItemButton = tagTreeListButton;
using CTreeListButtons = std::vector<tagTreeListButton*>;

// One item of the tree; made by InsertItem, freed by DeleteItem,
// DeleteAllItems or the list's destructor.
struct tagTreeListItem {
    tagTreeListItem* pParent = nullptr;
    tagTreeListItem* pPrevSibling = nullptr;
    tagTreeListItem* pNextSibling = nullptr;
    tagTreeListItem* pFirstChild = nullptr;
    tagTreeListItem* pLastChild = nullptr;
    BOOL bExpanded = FALSE;  // the children take rows
    BOOL bSelected = FALSE;
    int nHeight = 20;  // row height in pixels
    RECT rcRow{};      // top and bottom in list coordinates (layout)
    RECT rcPaint{};    // where the row was last painted, client coordinates
    CString strText;
    void* pItemData = nullptr;                     // the caller's; never freed by the list
    BOOL bVisible = TRUE;                          // FALSE: no row for it or its descendants
    CTreeListButtons* pButtons = nullptr;          // owned by the item
    tagTreeListItem* pLastVisibleChild = nullptr;  // set by every layout
};
using HTREELISTITEM = tagTreeListItem*;

// The second form of InsertItem's arguments.
struct tagTreeListInsert {
    LPCWSTR pszText = nullptr;
    void* pItemData = nullptr;
    tagTreeListItem* pParent = nullptr;
    tagTreeListItem* pAfter = nullptr;
    BOOL bAppend = TRUE;
};

// What DrawItem receives for each row painted.
struct tagTreeListDrawItem {
    int nRow = 0;  // index in the rows
    tagTreeListItem* pItem = nullptr;
    CDC* pDC = nullptr;  // the off-screen buffer
    RECT rcItem{};       // the row, client coordinates
    void* pItemData = nullptr;
    CString strText;  // a copy of the item's text
};

// Asks for one WM_MOUSELEAVE to the window (NULL: to none).
void TrackMouseLeave(CWnd* wnd);

class CTreeListCtrl : public CWnd {
public:
    CTreeListCtrl();
    ~CTreeListCtrl() override;

    // ---- The window. Registers "__TREE_LIST_CTRL__" once per process.
    BOOL Create(LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The header's index of the new column; -1 without a header.
    int InsertColumn(int index, LPCWSTR text, int format, int width, int unused = -1);
    // Lays header and list out, rebuilds the rows and repaints.
    void Refresh();
    // The same, unless a `message` waits in the window's queue: a batch of
    // posted changes refreshes once, after its last message.
    void RefreshUnlessQueued(UINT message);
    CWnd* GetHeaderCtrl() const;
    tagTreeListItem* GetHotItem();

    // ---- Items.
    tagTreeListItem* InsertItem(LPCWSTR text, void* itemData, tagTreeListItem* parent,
                                tagTreeListItem* after, BOOL append, BOOL refresh);
    tagTreeListItem* InsertItem(const tagTreeListInsert* insert, BOOL refresh);
    BOOL DeleteItem(tagTreeListItem* item, BOOL refresh);
    void DeleteAllItems();
    BOOL SetItemText(tagTreeListItem* item, LPCWSTR text, BOOL refresh);
    BOOL SetItemHeight(tagTreeListItem* item, int height, BOOL refresh);
    BOOL SetItemVisible(tagTreeListItem* item, BOOL visible, BOOL refresh);
    // The children of `item` in order, under one hold of the lock: each
    // one's visibility becomes what `visible` answers for its data (TRUE or
    // FALSE; any other answer leaves it). FALSE for no live item.
    BOOL SetChildrenVisible(tagTreeListItem* item,
                            const std::function<int(void* itemData)>& visible);
    BOOL SetItemData(tagTreeListItem* item, void* data, BOOL refresh);
    // The item owns the list from now on; a list it held before is not
    // freed, so give a list only to an item that has none.
    BOOL SetItemButtons(tagTreeListItem* item, CTreeListButtons* buttons);
    CTreeListButtons* GetItemButtons(tagTreeListItem* item);
    void* GetItemData(tagTreeListItem* item);
    tagTreeListItem* GetParentItem(tagTreeListItem* item);
    tagTreeListItem* GetChildItem(tagTreeListItem* item);
    tagTreeListItem* GetNextSiblingItem(tagTreeListItem* item);
    tagTreeListItem* GetPrevSiblingItem(tagTreeListItem* item);
    tagTreeListItem* GetLastVisibleChild(tagTreeListItem* item);
    BOOL IsItemExpanded(tagTreeListItem* item);
    BOOL IsItemSelected(tagTreeListItem* item);
    tagTreeListItem* FindItemByData(void* data);
    BOOL IsValidItem(tagTreeListItem* item);
    // Grows with every insertion and deletion of an item and every change
    // of an item's data: whoever keeps facts about the items checks it.
    uint64_t GetChangeCount();
    // Shows or hides each of `count` items (handles as handed out) by
    // `visible` in one go; refused (FALSE, nothing changed) unless the change
    // count is still `changeCount`, the one under which the caller collected
    // the items.
    BOOL SetItemsVisible(void* const* items, const uint8_t* visible, size_t count,
                         uint64_t changeCount);
    tagTreeListItem* GetRootItem();
    // Takes effect at the next Refresh.
    void SetShowRoot(BOOL show);

    // ---- Expansion and selection.
    BOOL Expand(tagTreeListItem* item, BOOL refresh);
    BOOL Collapse(tagTreeListItem* item, BOOL refresh);
    void SelectItem(tagTreeListItem* item, BOOL clearFirst);
    void UnselectItem(tagTreeListItem* item);
    tagTreeListItem* GetSelectedItem();
    tagTreeListItem* GetSelectedItemAt(int index);

    // ---- Rows and scrolling.
    void BuildVisibleRows();
    int GetVisibleItemCount();
    // The number of fully visible rows; first and last row index, -1 when none.
    int GetViewRange(int* first, int* last);
    tagTreeListItem* GetTopItem();
    int GetRowsInView();
    int GetTopIndex();
    tagTreeListItem* GetBottomItem();
    int RowFromY(int y, tagTreeListItem** item);
    tagTreeListItem* HitTest(CPoint point, UINT* flags = nullptr);
    // The row of the unscrolled list; all zero (FALSE) for an item without a row.
    BOOL GetItemRect(tagTreeListItem* item, RECT* rect);
    BOOL IsItemInView(tagTreeListItem* item);
    void EnsureVisible(tagTreeListItem* item);
    void UpdateScrollBars();
    void UpdateVScroll(int listBottom);
    void UpdateHScroll(const RECT& rect);
    int GetContentWidth();
    int GetContentHeight();
    int GetHeaderWidth();

    // ---- Skin the subclass gives the list (the control gives theSkin).
    void SetSkin(CSkin* skin) { m_pSkin = skin; }
    CSkin* GetSkin() const { return m_pSkin; }

    // ---- Hooks, in slot order after those of the window.
    virtual void DrawBackground(CDC* dc, RECT rcList);
    virtual void DrawItem(tagTreeListDrawItem* drawItem);
    virtual void OnHotItemChanged();
    virtual void LayoutColumns(CWnd* header);

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // ---- Message handlers; subclasses call them from their own.
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnMouseMove(UINT flags, CPoint point);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnDestroy();
    void OnSetFocus(CWnd* old);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnMouseLeave();
    LRESULT OnDeferredRefresh(WPARAM wParam, LPARAM lParam);

protected:
    BOOL m_bShowRoot = TRUE;
    HWND m_hHeader{};
    RECT m_rcHeader{};
    RECT m_rcList{};
    tagTreeListItem* m_pRoot = nullptr;
    std::vector<tagTreeListItem*> m_visibleRows;
    std::unordered_map<tagTreeListItem*, void*> m_itemMap;
    std::unordered_map<void*, tagTreeListItem*> m_dataMap;
    uint64_t m_changeCount = 0;  // see GetChangeCount
    CCriticalSection m_lock;
    tagTreeListItem* m_pHotItem = nullptr;
    BOOL m_bSingleExpand = TRUE;
    std::vector<tagTreeListItem*> m_selection;
    CSkin* m_pSkin = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    void LayoutItem(tagTreeListItem* item, int* y);
    void DestroyItem(tagTreeListItem* item);
    void DeleteSubtree(tagTreeListItem* item);
    void DropDeletedRows();
    void ClearSelection();
    int RowIndexOf(tagTreeListItem* item);
    int HeaderHeight() const;
    int VScrollPos();
    int FullyVisibleFrom(int first, int bottom);
    void LayoutHeaderAndList();
    void SetHotItem(tagTreeListItem* item);
    bool OnWindowThread() const;

    // Deleted items the rows may still name, dropped before the rows are
    // read again.
    std::unordered_set<tagTreeListItem*> m_deletedRows;
    bool m_refreshPosted = false;
    bool m_inRefresh = false;
    bool m_refreshAgain = false;
};
