// CDragDrop: drag and drop of tree items inside the media tree list. The
// dragged thing is the item pointer itself, in a global block under the
// private clipboard format "CF_TREELISTITEM"; it means something only in
// the process that started the drag. The block holds a whole pointer; a
// shorter block is refused, and the copy fetched from the data object is
// freed once read.
//
// The list owns one CDragDrop, registers its drop target on its window
// with itself as owner and starts drags of local media files and playlist
// entries (DragItem). The drop target asks the owner's services
// (IMediaTreeServices::OnDragOverItem / OnDropItem) what a drop means.
#pragma once

#include "platform/framework/fw_ole_drag.h"

struct tagTreeListItem;

class CDragDrop {
public:
    // The name the private format is registered under.
    static constexpr const char* kFormatName = "CF_TREELISTITEM";

    class CDragDropDataSource : public plat::fw::COleDataSource {};

    class CDragDropDataTarget : public plat::fw::COleDropTarget {
    public:
        // The only window whose drops are taken; null refuses all.
        plat::fw::CWnd* m_pOwnerWnd = nullptr;

        plat::fw::DROPEFFECT OnDragOver(plat::fw::CWnd* wnd, plat::fw::COleDataObject* data,
                                        plat::fw::DWORD keyState, plat::fw::CPoint point) override;
        plat::fw::BOOL OnDrop(plat::fw::CWnd* wnd, plat::fw::COleDataObject* data,
                              plat::fw::DROPEFFECT effect, plat::fw::CPoint point) override;
    };

    CDragDrop();
    virtual ~CDragDrop();
    CDragDrop(const CDragDrop&) = delete;
    CDragDrop& operator=(const CDragDrop&) = delete;

    void SetOwnerWnd(plat::fw::CWnd* owner) { m_dropTarget.m_pOwnerWnd = owner; }

    // The format registered under kFormatName (registered on first use).
    static plat::fw::CLIPFORMAT GetClipFormat();
    // The item pointer a drag carries, or null: no such data, a block
    // shorter than a pointer, or a block that cannot be read.
    static tagTreeListItem* ReadDraggedItem(plat::fw::COleDataObject* data);
    // Starts a drag of `item` from the window holding the pointer (run it
    // from a button-down handler), moves only; the effect taken.
    plat::fw::DROPEFFECT DragItem(tagTreeListItem* item);

    CDragDropDataSource m_dataSource;
    CDragDropDataTarget m_dropTarget;
};
