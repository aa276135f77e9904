// The media tree window's download members: each hands its row's record to
// the download branch, and the branch reaches the tree through the window
// below.
#include <string>

#include "mlc/media_tree_list.h"
#include "mlc/reelbox_ctrl.h"
#include "mlsv/media/disk_media_scanner.h"
#include "platform/file_browser.h"
#include "platform/multibyte.h"
#include "platform/process.h"
#include "platform/shell_execute.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"

#if __has_include("mlc/property_dialogs.h")
#include "mlc/property_dialogs.h"
// Defined only when the property dialog header exists. ShowOnlineFileProperty opens the dialog
// only then.
#define MLC_HAS_ONLINE_FILE_DIALOG 1
#endif

namespace {

// IDownloadTreeHost over the tree window's own calls.
class CTreeDownloadHost final : public IDownloadTreeHost {
public:
    // Keeps a reference, so the tree must outlive this host. The tree owns the host through
    // m_pDownloadHost.
    explicit CTreeDownloadHost(CMediaTreeList& tree) : m_Tree(tree) {}

    plat::ui::Hwnd TreeWindow() override { return m_Tree.GetTreeWindow(); }
    // Posts to the tree window and returns at once. The matching CMediaTreeList handler runs
    // later, on the window's thread.
    void PostToTree(uint32_t message, plat::ui::WParam wParam, plat::ui::LParam lParam) override {
        plat::ui::PostMessage(m_Tree.GetTreeWindow(), message, wParam, lParam);
    }
    MediaTreeItem FixedNode(int32_t type) override {
        switch (type) {
            case kNodeMyDownloads:
                return m_Tree.m_hMyDownloadsItem;
            case kNodeDownloading:
                return m_Tree.m_hDownloadingItem;
            case kNodeDownloaded:
                return m_Tree.m_hDownloadedItem;
            default:
                return nullptr;
        }
    }
    // A null parent gives an empty list. Otherwise the first child is followed through its
    // siblings.
    std::vector<MediaTreeItem> Children(MediaTreeItem parent) override {
        std::vector<MediaTreeItem> children;
        if (parent == nullptr) {
            return children;
        }
        for (HTREELISTITEM child = m_Tree.GetChildItem(Item(parent)); child != nullptr;
             child = m_Tree.GetNextSiblingItem(child)) {
            children.push_back(child);
        }
        return children;
    }
    tagMediaItemData* ItemData(MediaTreeItem item) override {
        return item != nullptr ? m_Tree.GetNodeData(Item(item)) : nullptr;
    }
    MediaTreeItem ParentOf(MediaTreeItem item) override { return m_Tree.GetParentItem(Item(item)); }
    MediaTreeItem InsertLast(MediaTreeItem parent, const plat::WString& text,
                             tagMediaItemData* data) override {
        return m_Tree.InsertItem(text.c_str(), data, Item(parent), nullptr, TRUE, TRUE);
    }
    void DeleteItem(MediaTreeItem item) override { m_Tree.RemoveNode(Item(item), TRUE); }
    void FreeItemData(tagMediaItemData* data) override { m_Tree.FreeItemData(data); }
    bool IsExpanded(MediaTreeItem item) override { return m_Tree.IsItemExpanded(Item(item)) != 0; }
    void Expand(MediaTreeItem item) override { m_Tree.Expand(Item(item), TRUE); }
    // Selects the item, then scrolls it into view.
    void SelectOnly(MediaTreeItem item) override {
        m_Tree.SelectItem(Item(item), TRUE);
        m_Tree.EnsureVisible(Item(item));
    }
    void EnsureVisible(MediaTreeItem item) override { m_Tree.EnsureVisible(Item(item)); }
    // Reads selection indices upward from 0 until GetSelectedItemAt returns null.
    std::vector<MediaTreeItem> SelectedItems() override {
        std::vector<MediaTreeItem> items;
        for (int i = 0; HTREELISTITEM item = m_Tree.GetSelectedItemAt(i); ++i) {
            items.push_back(item);
        }
        return items;
    }
    // Does nothing before the window exists. UpdateWindow paints the invalidated area at once,
    // where Invalidate alone only marks it.
    void RepaintNow() override {
        if (m_Tree.m_hWnd) {
            m_Tree.Invalidate(FALSE);
            m_Tree.UpdateWindow();
        }
    }
    void Invalidate() override {
        if (m_Tree.m_hWnd) {
            m_Tree.Invalidate(FALSE);
        }
    }
    // Converts the UTF-16 text and caption to UTF-8 for the options, and owns the box by the tree
    // window.
    int MessageBox(const plat::WString& text, const plat::WString& caption,
                   uint32_t type) override {
        plat::ui::MessageBoxOptions options;
        options.owner = m_Tree.GetTreeWindow();
        options.text = plat::Utf16ToUtf8(text);
        options.caption = plat::Utf16ToUtf8(caption);
        options.type = type;
        return plat::ui::MessageBox(options);
    }
    // Empty bytes are sent as a null pointer with size 0.
    void SendToPlayer(uint32_t code, const std::string& bytes) override {
        m_Tree.SendCopyData(m_Tree.GetPlayerWnd(), code, bytes.empty() ? nullptr : bytes.data(),
                            static_cast<uint32_t>(bytes.size()));
    }
    // Sends nothing when the tree has no control.
    void SendToList(uint32_t code, const std::string& bytes) override {
        if (CReelboxCtrl* control = m_Tree.GetControl()) {
            m_Tree.SendCopyData(control->GetVendorListWnd(), code,
                                bytes.empty() ? nullptr : bytes.data(),
                                static_cast<uint32_t>(bytes.size()));
        }
    }
    void PlayUrl(const plat::WString& address) override { m_Tree.PlayUrl(address); }
    void ClearCurrentPlayItem() override { m_Tree.SetCurrentPlayItem(nullptr, nullptr); }
    void ReportLocalPlay(const plat::WString& path, int32_t playType) override {
        m_Tree.ReportLocalPlay(path, playType);
    }
    // Fires the event with zeros and empty strings, and only when a control exists.
    void FireMLEvent() override {
        if (CReelboxCtrl* control = m_Tree.GetControl()) {
            control->FireMLEvent(0, 0, 0, u"", u"");
        }
    }
    // Skipped when the tree has no store.
    void SaveDownload(const tagChannelDownload* download) override {
        if (CMediaLibraryStore* store = m_Tree.GetStore()) {
            store->SaveDownload(download);
        }
    }
    void RemoveDownload(const tagChannelDownload* download) override {
        if (CMediaLibraryStore* store = m_Tree.GetStore()) {
            store->RemoveDownload(download);
        }
    }
    void AddMediaFile(const plat::WString& path) override {
        // Builds a scanner for each call over the tree, as finder owner, and the tree's disk
        // finder.
        CDiskMediaScanner scanner(static_cast<IMediaFinderOwner*>(&m_Tree), &m_Tree.m_DiskFinder);
        scanner.AddMediaFile(path);
    }
    void LocateFile(const plat::WString& path) override { plat::ShowFileInBrowser(path); }
    void ShowOnlineFileProperty(tagChannelDownload* download) override {
#ifdef MLC_HAS_ONLINE_FILE_DIALOG
        CDlgPropertyOnlineFile dialog(&m_Tree);
        dialog.m_pDownload = download;
        dialog.DoModal();
#else
        (void)download;  // the dialog comes with the local media's property dialogs
#endif
    }
    uint32_t EngineMessageThreadId() override {
        return m_Tree.GetEngineThreadIdValue();
    }
    void PostToEngineThread(uint32_t message) override {
        m_Tree.PostLoad(message);
    }
    // Loads the slot's current value with an atomic read.
    uint32_t EngineThreadIdSlot(int index) override {
        return m_Tree.EngineThreadIdSlot(index).load();
    }

private:
    static HTREELISTITEM Item(MediaTreeItem item) {
        return static_cast<HTREELISTITEM>(item);
    }
    CMediaTreeList& m_Tree;
};

// Returns the record only for rows of type kNodeDownload. A null item, missing data or any other
// row type gives nullptr, which the callers pass on to the branch unchanged.
tagChannelDownload* DownloadOf(CMediaTreeList& tree, HTREELISTITEM item) {
    tagMediaItemData* data = item != nullptr ? tree.GetNodeData(item) : nullptr;
    return data != nullptr && data->type == kNodeDownload
               ? static_cast<tagChannelDownload*>(data->record)
               : nullptr;
}

}  // namespace

// Creates the pair on first use. The host is made first because the branch is built over a
// reference to it.
CDownloadBranch& CMediaTreeList::Downloads() {
    if (!m_pDownloads) {
        m_pDownloadHost = std::make_unique<CTreeDownloadHost>(*this);
        m_pDownloads = std::make_unique<CDownloadBranch>(*m_pDownloadHost);
    }
    return *m_pDownloads;
}

// Answers false without creating the branch when it has never been made.
BOOL CMediaTreeList::HasCurrentDownload() {
    return m_pDownloads && m_pDownloads->CurrentDownload() != nullptr;
}

// Does nothing if the branch was never made, so a stop never creates it.
void CMediaTreeList::StopCurrentDownload() {
    if (m_pDownloads) {
        m_pDownloads->StopCurrentDownload();
    }
}

// May create the branch. A non-download row reaches it as nullptr.
void CMediaTreeList::StopDownload(HTREELISTITEM item) {
    Downloads().StopDownload(DownloadOf(*this, item));
}

void CMediaTreeList::StartAndPlayDownload(HTREELISTITEM item) {
    Downloads().StartAndPlayDownload(DownloadOf(*this, item), 0);
}

// True only for a download row that is running or playing.
BOOL CMediaTreeList::IsDownloadActive(HTREELISTITEM item) {
    const tagChannelDownload* download = DownloadOf(*this, item);
    return download != nullptr && (IsDownloadRunning(*download) || IsDownloadPlaying(*download));
}

// An entry with id 0 becomes a separator. Every other entry becomes a string item, checked when
// entry.checked is set.
void CMediaTreeList::BuildDownloadMenu(plat::fw::CMenu& menu, HTREELISTITEM item) {
    for (const DownloadMenuEntry& entry : Downloads().BuildDownloadMenu(item)) {
        if (entry.id == 0) {
            menu.AppendMenu(plat::ui::MF_SEPARATOR);
        } else {
            menu.AppendMenu(plat::ui::MF_STRING | (entry.checked ? plat::ui::MF_CHECKED : 0),
                            entry.id, entry.text.c_str());
        }
    }
}

void CMediaTreeList::OnDownloadCommand(UINT command, HTREELISTITEM item) {
    Downloads().OnDownloadCommand(command, item);
}

// Does nothing if the branch was never made.
void CMediaTreeList::StopAllDownloads() {
    if (m_pDownloads) {
        m_pDownloads->StopAllAndReleaseEngine();
    }
}

// Lets the branch free its rows first, then destroys the branch before the host it refers to. The
// next Downloads() call builds a fresh pair.
void CMediaTreeList::FreeDownloadNodes() {
    if (m_pDownloads) {
        m_pDownloads->FreeDownloadNodes();
        m_pDownloads.reset();
        m_pDownloadHost.reset();
    }
}

// The record in wParam and the flags in lParam pass unchanged to the branch.
LRESULT CMediaTreeList::OnAddDownload(WPARAM wParam, LPARAM lParam) {
    return Downloads().OnDownloadAdded(reinterpret_cast<tagChannelDownload*>(wParam), lParam);
}

LRESULT CMediaTreeList::OnDownloadProgress(WPARAM wParam, LPARAM) {
    return Downloads().OnDownloadProgress(reinterpret_cast<tagDownloadProgress*>(wParam));
}

LRESULT CMediaTreeList::OnDownloadFinished(WPARAM wParam, LPARAM) {
    return Downloads().OnDownloadFinished(reinterpret_cast<tagMediaItemData*>(wParam));
}

LRESULT CMediaTreeList::OnDownloadSize(WPARAM wParam, LPARAM) {
    return Downloads().OnDownloadSize(reinterpret_cast<tagDownloadSizeInfo*>(wParam));
}

LRESULT CMediaTreeList::OnDiskFull(WPARAM wParam, LPARAM lParam) {
    return Downloads().OnDiskFull(reinterpret_cast<tagChannelDownload*>(wParam),
                                  reinterpret_cast<tagMediaItemData*>(lParam));
}

// Any thread: only posts. A record whose post fails is freed here, since no
// handler will see it.
void CMediaTreeList::PostAddDownload(tagChannelDownload* download, int32_t flags) {
    // Widens the flags to intptr_t and forwards them to the overload below.
    PostAddDownload(download, static_cast<intptr_t>(flags));
}

// When the post succeeds, the record travels in wParam, and OnAddDownload hands it to the branch
// on the window's thread.
void CMediaTreeList::PostAddDownload(tagChannelDownload* record, intptr_t flags) {
    if (!plat::ui::PostMessage(GetTreeWindow(), WM_MTL_ADD_DOWNLOAD,
                               reinterpret_cast<plat::ui::WParam>(record), flags)) {
        delete record;
    }
}
