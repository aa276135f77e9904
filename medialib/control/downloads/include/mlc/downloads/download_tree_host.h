// What the download rows need of the media tree window around them: its
// fixed nodes and tree calls, its questions, the host's player and vendor
// list windows, playing, the store, the local media and the engine message
// thread. The tree window implements it over its tree list; tests use a
// fake. Every call comes on the window's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mlc/downloads/download_rules.h"
#include "mlr/node_data.h"
#include "mlr/store_records.h"
#include "platform/codepage.h"
#include "platform/ui/types.h"

class IDownloadTreeHost {
public:
    virtual ~IDownloadTreeHost() = default;

    // The window itself (owner of questions and of the engine's dialog).
    virtual plat::ui::Hwnd TreeWindow() = 0;
    // Posts a message to the window itself.
    virtual void PostToTree(uint32_t message, plat::ui::WParam wParam, plat::ui::LParam lParam) = 0;

    // Tree calls. The fixed nodes are those of types 1, 11 and 12.
    virtual MediaTreeItem FixedNode(int32_t type) = 0;
    virtual std::vector<MediaTreeItem> Children(MediaTreeItem parent) = 0;
    virtual tagMediaItemData* ItemData(MediaTreeItem item) = 0;
    virtual MediaTreeItem ParentOf(MediaTreeItem item) = 0;
    // Inserts a last child with `text` carrying `data`; nullptr on failure.
    virtual MediaTreeItem InsertLast(MediaTreeItem parent, const plat::WString& text,
                                     tagMediaItemData* data) = 0;
    // Deletes the tree item only; its data stays with the caller.
    virtual void DeleteItem(MediaTreeItem item) = 0;
    // Frees a node's data (not its record), dropping every reference the
    // window keeps to it (current and last play item).
    virtual void FreeItemData(tagMediaItemData* data) = 0;
    virtual bool IsExpanded(MediaTreeItem item) = 0;
    virtual void Expand(MediaTreeItem item) = 0;
    // Clears the selection, selects `item` and scrolls it into view.
    virtual void SelectOnly(MediaTreeItem item) = 0;
    virtual void EnsureVisible(MediaTreeItem item) = 0;
    // Every selected item, in selection order.
    virtual std::vector<MediaTreeItem> SelectedItems() = 0;
    virtual void RepaintNow() = 0;
    virtual void Invalidate() = 0;

    // A message box owned by the tree window; its answer (IDYES, IDOK, ...).
    virtual int MessageBox(const plat::WString& text, const plat::WString& caption,
                           uint32_t type) = 0;

    // The host's windows (sent data copies, waited for).
    virtual void SendToPlayer(uint32_t code, const std::string& bytes) = 0;
    virtual void SendToList(uint32_t code, const std::string& bytes) = 0;

    // Playing (the core's play functions and statistics).
    virtual void PlayUrl(const plat::WString& address) = 0;
    virtual void ClearCurrentPlayItem() = 0;
    virtual void ReportLocalPlay(const plat::WString& path, int32_t playType) = 0;
    virtual void FireMLEvent() = 0;

    // The store and the local media.
    virtual void SaveDownload(const tagChannelDownload* download) = 0;
    virtual void RemoveDownload(const tagChannelDownload* download) = 0;
    virtual void AddMediaFile(const plat::WString& path) = 0;
    virtual void LocateFile(const plat::WString& path) = 0;
    virtual void ShowOnlineFileProperty(tagChannelDownload* download) = 0;

    // The engine message thread and the engine's own threads.
    virtual uint32_t EngineMessageThreadId() = 0;
    virtual void PostToEngineThread(uint32_t message) = 0;
    virtual uint32_t EngineThreadIdSlot(int index) = 0;
};
