// Drag and drop in framework form, over the window system's in-process
// drag and drop (platform/ui/drag_drop.h):
//  - `COleDataSource` caches global blocks under clipboard formats and
//    starts a drag (DoDragDrop: detection first, then the drag loop).
//  - `COleDropTarget` registers a window; its virtual OnDragEnter,
//    OnDragOver, OnDragLeave and OnDrop decide (points in the window's
//    client coordinates). The defaults refuse.
//  - `COleDataObject` is what a target reads: IsDataAvailable, and
//    GetGlobalData giving a copy that the caller frees.
#pragma once

#include <map>
#include <memory>

#include "platform/framework/fw_geometry.h"
#include "platform/framework/fw_window.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/drag_drop.h"

namespace plat::fw {

using CLIPFORMAT = uint16_t;
using HGLOBAL = ui::HGlobal;
using DROPEFFECT = uint32_t;
using ui::DROPEFFECT_COPY;
using ui::DROPEFFECT_LINK;
using ui::DROPEFFECT_MOVE;
using ui::DROPEFFECT_NONE;

class COleDataObject {
public:
    COleDataObject() = default;
    // Reads the drag under way (set by the drop target) or the clipboard.
    void Attach(const ui::DragData* data) { data_ = data; }
    void Release() { data_ = nullptr; }
    BOOL AttachClipboard();
    BOOL IsDataAvailable(CLIPFORMAT format) const;
    // A copy of the format's bytes (free it with GlobalFree); 0 when absent.
    HGLOBAL GetGlobalData(CLIPFORMAT format) const;

private:
    const ui::DragData* data_ = nullptr;
    std::shared_ptr<ui::DragData> clipboard_;
};

class COleDataSource {
public:
    COleDataSource() = default;
    virtual ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Takes the block (it is freed with the source or by Empty). A bad
    // handle caches nothing.
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL block);
    void Empty();
    // Runs the drag from the window that holds the pointer (the capture, or
    // the focus window's top level): the effect the target took, or
    // DROPEFFECT_NONE when the drag never started or was cancelled.
    DROPEFFECT DoDragDrop(DROPEFFECT allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT startRect = nullptr, void* dropSource = nullptr);
    // Puts the cached formats on the clipboard.
    void SetClipboard();

private:
    std::map<CLIPFORMAT, HGLOBAL> cache_;
};

class COleDropTarget : public CObject {
public:
    COleDropTarget();
    ~COleDropTarget() override;
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    BOOL Register(CWnd* wnd);
    void Revoke();

    virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual void OnDragLeave(CWnd* wnd);
    virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point);

private:
    struct Bridge;
    std::unique_ptr<Bridge> bridge_;
    HWND hwnd_;
};

}  // namespace plat::fw
