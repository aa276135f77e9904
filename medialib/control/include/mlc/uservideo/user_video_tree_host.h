// What the user-video branch needs of the media tree window: its tree
// operations, its windows, the play path, the tips and the skin. The media
// tree window implements it by forwarding to its tree-list base; the
// branch's tests implement it over a plain item table.
#pragma once

#include <string>
#include <vector>

#include "mlr/node_data.h"
#include "mlr/store_records.h"
#include "platform/framework/framework.h"

#include "mls/treelist/tree_list_ctrl.h"

// Where InsertItem puts a new row among its siblings.
inline const HTREELISTITEM kInsertFirst = reinterpret_cast<HTREELISTITEM>(-1);
inline const HTREELISTITEM kInsertLast = reinterpret_cast<HTREELISTITEM>(-2);

class IUserVideoTreeHost {
public:
    virtual ~IUserVideoTreeHost() = default;

    // The tree. Items are the tree's own; a row's node data is the
    // branch's (it makes and frees it).
    virtual HTREELISTITEM GetRootItem() = 0;
    virtual HTREELISTITEM InsertItem(const std::u16string& text, tagMediaItemData* data,
                                     HTREELISTITEM parent, HTREELISTITEM after, bool refresh) = 0;
    virtual void DeleteItem(HTREELISTITEM item, bool refresh) = 0;
    // Frees a row's node data (the window forgets it as its play item).
    virtual void FreeItemData(tagMediaItemData* data) = 0;
    virtual bool IsValidItem(HTREELISTITEM item) = 0;
    // Null for an item that is not (or no longer) in the tree.
    virtual tagMediaItemData* GetItemData(HTREELISTITEM item) = 0;
    virtual void SetItemText(HTREELISTITEM item, const std::u16string& text, bool refresh) = 0;
    virtual HTREELISTITEM GetChildItem(HTREELISTITEM item) = 0;
    virtual HTREELISTITEM GetNextSiblingItem(HTREELISTITEM item) = 0;
    virtual bool IsExpanded(HTREELISTITEM item) = 0;
    virtual void Expand(HTREELISTITEM item, bool expand, bool refresh) = 0;
    virtual HTREELISTITEM GetHotItem() = 0;
    virtual void SetItemHeight(HTREELISTITEM item, int height, bool refresh) = 0;
    // The row's rectangle in client coordinates; false when it is not in view.
    virtual bool GetItemRect(HTREELISTITEM item, plat::fw::RECT* rect) = 0;
    virtual void RepaintItem(HTREELISTITEM item) = 0;  // when in view
    virtual void Refresh() = 0;
    virtual void EnsureVisible(HTREELISTITEM item) = 0;
    virtual void SetItemButtons(HTREELISTITEM item, CTreeListButtons* buttons) = 0;
    virtual CTreeListButtons* GetItemButtons(HTREELISTITEM item) = 0;

    // The tree window and the host's player window.
    virtual plat::fw::HWND GetTreeWindow() = 0;
    virtual plat::fw::HWND GetPlayerWindow() = 0;
    virtual int ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                               plat::fw::UINT type) = 0;
    // Plays a local file through the player window and marks the row playing.
    virtual void PlayFile(HTREELISTITEM item, const std::u16string& path) = 0;
    // The tips: HideTips kills the hover timer and hides both tips.
    virtual void HideTips() = 0;
    virtual void ShowErrorTip(int x, int y, const std::u16string& text) = 0;
    virtual void ShowListTip(int x, int y, int type, HTREELISTITEM item) = 0;
    virtual void SetHandCursor() = 0;
    virtual plat::fw::HBITMAP GetSkinImage(int id) = 0;
};
