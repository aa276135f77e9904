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
inline const MediaTreeItem kInsertFirst = reinterpret_cast<MediaTreeItem>(-1);
inline const MediaTreeItem kInsertLast = reinterpret_cast<MediaTreeItem>(-2);

class IUserVideoTreeHost {
public:
    virtual ~IUserVideoTreeHost() = default;

    // The tree. Items are the tree's own; a row's node data is the
    // branch's (it makes and frees it).
    virtual MediaTreeItem GetRootItem() = 0;
    virtual MediaTreeItem InsertItem(const std::u16string& text, tagMediaItemData* data,
                                     MediaTreeItem parent, MediaTreeItem after, bool refresh) = 0;
    virtual void DeleteItem(MediaTreeItem item, bool refresh) = 0;
    virtual bool IsValidItem(MediaTreeItem item) = 0;
    virtual tagMediaItemData* GetItemData(MediaTreeItem item) = 0;
    virtual void SetItemText(MediaTreeItem item, const std::u16string& text, bool refresh) = 0;
    virtual MediaTreeItem GetChildItem(MediaTreeItem item) = 0;
    virtual MediaTreeItem GetNextSiblingItem(MediaTreeItem item) = 0;
    virtual bool IsExpanded(MediaTreeItem item) = 0;
    virtual void Expand(MediaTreeItem item, bool expand, bool refresh) = 0;
    virtual MediaTreeItem GetHotItem() = 0;
    virtual void SetItemHeight(MediaTreeItem item, int height, bool refresh) = 0;
    // The row's rectangle in client coordinates; false when it is not in view.
    virtual bool GetItemRect(MediaTreeItem item, plat::fw::RECT* rect) = 0;
    virtual void RepaintItem(MediaTreeItem item) = 0;  // when in view
    virtual void Refresh() = 0;
    virtual void EnsureVisible(MediaTreeItem item) = 0;
    virtual void SetItemButtons(MediaTreeItem item, CTreeListButtons* buttons) = 0;
    virtual CTreeListButtons* GetItemButtons(MediaTreeItem item) = 0;

    // The tree window and the host's player window.
    virtual plat::fw::HWND GetTreeWindow() = 0;
    virtual plat::fw::HWND GetPlayerWindow() = 0;
    virtual int ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                               plat::fw::UINT type) = 0;
    // Plays a local file through the player window and marks the row playing.
    virtual void PlayFile(MediaTreeItem item, const std::u16string& path) = 0;
    // The tips: HideTips kills the hover timer and hides both tips.
    virtual void HideTips() = 0;
    virtual void ShowErrorTip(int x, int y, const std::u16string& text) = 0;
    virtual void ShowListTip(int x, int y, int type, MediaTreeItem item) = 0;
    virtual void SetHandCursor() = 0;
    virtual plat::fw::HBITMAP GetSkinImage(int id) = 0;
};
