/*
 * Carries a tree item from the drag source to the drop target as the raw pointer value, written
 * into a global memory block under one clipboard format registered by name. The drop target passes
 * drag-over and drop only to the services of the window it was registered for, and any other
 * window gets no effect. The item read back is only a pointer value. Judging whether it is still a
 * live item, and what the drop means, is left to the services' OnDragOverItem and OnDropItem.
 */
#include "mls/treelist/drag_drop.h"

#include <cstring>

#include "mls/treelist/media_tree_services.h"
#include "platform/global_memory.h"

using namespace plat::fw;

namespace {

// The list's services when `wnd` is the target's owner, else null.
IMediaTreeServices* OwnerServices(CWnd* owner, CWnd* wnd) {
    // The handles are compared, so any CWnd object wrapping the target's own window matches. A
    // missing owner, a missing window or another window gives null, and the callers then answer
    // DROPEFFECT_NONE or FALSE.
    if (owner == nullptr || wnd == nullptr || wnd->m_hWnd != owner->m_hWnd) {
        return nullptr;
    }
    // Null when the owner window does not implement the services.
    return dynamic_cast<IMediaTreeServices*>(owner);
}

}  // namespace

DROPEFFECT CDragDrop::CDragDropDataTarget::OnDragOver(CWnd* wnd, COleDataObject* data,
                                                      DWORD keyState, CPoint point) {
    IMediaTreeServices* services = OwnerServices(m_pOwnerWnd, wnd);
    return services != nullptr ? services->OnDragOverItem(data, keyState, point) : DROPEFFECT_NONE;
}

BOOL CDragDrop::CDragDropDataTarget::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect,
                                            CPoint point) {
    IMediaTreeServices* services = OwnerServices(m_pOwnerWnd, wnd);
    return services != nullptr ? services->OnDropItem(data, effect, point) : FALSE;
}

CDragDrop::CDragDrop() = default;
CDragDrop::~CDragDrop() = default;

CLIPFORMAT CDragDrop::GetClipFormat() {
    // Registered once, on first use. The value is 0 when registration failed, and every caller
    // treats 0 as no format.
    static const CLIPFORMAT format =
        static_cast<CLIPFORMAT>(plat::ui::RegisterClipboardFormat(kFormatName));
    return format;
}

tagTreeListItem* CDragDrop::ReadDraggedItem(COleDataObject* data) {
    const CLIPFORMAT format = GetClipFormat();
    if (data == nullptr || format == 0 || !data->IsDataAvailable(format)) {
        return nullptr;
    }
    // GetGlobalData hands out a copy: it is ours to free.
    const HGLOBAL block = data->GetGlobalData(format);
    if (block == nullptr) {
        return nullptr;
    }
    tagTreeListItem* item = nullptr;
    // A block shorter than a pointer, or one that cannot be locked, leaves `item` null. The block
    // is freed on every path past this point.
    if (plat::ui::GlobalSize(block) >= sizeof(item)) {
        if (const void* bytes = plat::ui::GlobalLock(block)) {
            std::memcpy(&item, bytes, sizeof(item));
            plat::ui::GlobalUnlock(block);
        }
    }
    plat::ui::GlobalFree(block);
    return item;
}

DROPEFFECT CDragDrop::DragItem(tagTreeListItem* item) {
    const CLIPFORMAT format = GetClipFormat();
    // GHND gives a zero-filled movable block holding exactly one pointer.
    const HGLOBAL block = plat::ui::GlobalAlloc(plat::GHND, sizeof(item));
    if (format == 0 || block == nullptr) {
        return DROPEFFECT_NONE;
    }
    if (void* bytes = plat::ui::GlobalLock(block)) {
        std::memcpy(bytes, &item, sizeof(item));
        plat::ui::GlobalUnlock(block);
    }
    // The data source takes the block. DoDragDrop runs the drag loop until the drop or the cancel
    // and returns the effect the target chose; only a move is offered.
    m_dataSource.CacheGlobalData(format, block);
    return m_dataSource.DoDragDrop(DROPEFFECT_MOVE);
}
