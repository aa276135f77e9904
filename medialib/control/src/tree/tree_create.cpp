// The media tree window's life: construction, the steps of its creation
// and destruction in their fixed order, and the fixed nodes.
#include <ctime>

#include "mlc/media_tree_list.h"
#include "mlc/reelbox_ctrl.h"
#include "mls/settings/profile_read.h"
#include "mls/settings/profile_write.h"
#include "mls/settings/setting.h"
#include "mls/settings/skin.h"
#include "mls/settings/skin_resource.h"
#include "mls/skin/skin_module.h"
#include "mls/threads/thread_pool.h"
#include "mlsv/bus/message_bus_lib.h"
#include "mlsv/uservideo/reelbox_module.h"
#include "platform/disk_free_space.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/module_resources.h"
#include "platform/random.h"
#include "platform/ui/controls.h"
#include "platform/ui/metrics.h"

using namespace plat;

namespace {

// The profile key for the download folder; CreateRootNodes writes a fresh value when it is empty
// or names nothing.
constexpr char16_t kDownloadDirKey[] = u"OrvDownloadDir";
// Size in characters of the buffer the key is read into.
constexpr uint32_t kDownloadDirChars = 260;

}  // namespace

// The store is built first, with this window as its owner; it calls back into the window for every
// record it loads.
CMediaTreeList::CMediaTreeList()
    : m_pStore(std::make_unique<CMediaLibraryStore>(this)), m_DiskFinder(this) {
    // The tip object exists from construction. OnDestroy or the destructor deletes it, whichever
    // comes first, and each nulls the pointer so the other's delete does nothing.
    m_pListTip = new CListTip();
    m_pBtThread = std::make_unique<CBtMessageThread>(this);
    m_PlayMode =
        ReadProfileInt(mlc::kSectionCommon, u"PlayMode", mlc::kDefaultPlayMode, mlc::kIniFile);
}

CMediaTreeList::~CMediaTreeList() {
    // The finder's add thread reads the store through this object: it ends
    // before any member goes.
    StopFinderAddThread();
    // A window that was never created still owns its tip object.
    delete m_pListTip;
    m_pListTip = nullptr;
}

int CMediaTreeList::OnCreate(LPCREATESTRUCT cs) {
    // A base failure returns -1 before any global module is touched.
    if (CTreeListCtrl::OnCreate(cs) == -1) {
        return -1;
    }
    // Registers only when the bus exists; OnDestroy unregisters under the same check.
    if (theMessageBus != nullptr) {
        theMessageBus->lpVtbl->RegisterModule(theMessageBus, "reelbox", &theBusModule);
    }
    theThreadPool.Create(0, u"Reelbox theThreadPool");
    LoadUploadDialogLibrary();
    SkinControl::GetSkinModule().Init();
    theSkinResource.LoadSkin();
    theBusModule.SetListWnd(this);
    // The store's UGC folder, made when the store was built in the constructor.
    SetUploadSpeedFolder(m_pStore->m_strUserVideoFolder);
    Srand(static_cast<uint32_t>(std::time(nullptr)));

    const HINSTANCE resources = AfxGetResourceHandle();
    m_hEmptyIcon = ui::LoadIconFromModule(resources, mlc::kIconEmptySearch, 16, 16);
    m_hUpdatingIcon = ui::LoadIconFromModule(resources, mlc::kIconUpdating, 16, 16);

    // Created without WS_VISIBLE and with an empty rectangle; a failure aborts creation.
    if (!m_RenameEdit.Create(ui::WS_CHILD | ui::ES_AUTOHSCROLL | ui::ES_WANTRETURN, CRect(), this,
                             mlc::kRenameEditId)) {
        return -1;
    }
    m_RenameEdit.LimitText(mlc::kRenameMaxChars);

    SetShowRoot(FALSE);
    SetSkin(&theSkin);

    if (CWnd* header = GetHeaderCtrl(); header != nullptr && header->m_hWnd) {
        m_HeaderCtrl.SubclassWindow(header->m_hWnd);
        m_HeaderCtrl.SetSkin(&theSkin);
        LOGFONT font{};
        if (theSkin.m_fontHeader.m_hObject != nullptr) {
            theSkin.m_fontHeader.GetLogFont(&font);
        }
        // Height 12 is set whether or not a skin font was copied; without one, the rest of the
        // LOGFONT stays zeroed.
        font.lfHeight = 12;
        // If the font cannot be created, the header keeps its own font.
        if (m_HeaderFont.CreateFontIndirect(&font)) {
            m_HeaderCtrl.SetFont(static_cast<HFONT>(m_HeaderFont.m_hObject));
        }
    }

    CRect client;
    GetClientRect(&client);
    // An empty client rectangle is replaced by 100 by 100, so the name column width is computed
    // from a nonzero width.
    if (client.IsRectEmpty()) {
        client.SetRect(0, 0, 100, 100);
    }
    // The name column takes the client width minus the vertical scroll bar and a margin; the
    // status column has a fixed width.
    InsertColumn(0, mlc::kColumnMedia, ui::HDF_STRING,
                 client.Width() - ui::GetSystemMetrics(ui::SM_CXVSCROLL) - mlc::kNameColumnMargin);
    InsertColumn(1, mlc::kColumnState, ui::HDF_STRING | ui::HDF_RIGHT, mlc::kStatusColumnWidth);

    // If any fixed node fails to insert, creation is aborted.
    if (!CreateRootNodes()) {
        return -1;
    }
    if (!m_pBtThread->Start()) {
        return -1;
    }
    SendEngineIdToList();

    m_pListTip->Create(CRect(0, 0, 250, 600), this);
    m_pListTip->SetSkin(&theSkin);
    m_hTipFont = theSkinResource.GetFont(u"FONTTAHOMA_8");
    m_ErrorTip.Create(CRect(0, 0, 0, 0), this);
    if (m_hTipFont != nullptr) {
        m_ErrorTip.SetTipFont(m_hTipFont);
    }

    // Called before the drop target is registered; its result is not kept.
    CDragDrop::GetClipFormat();
    m_DragDrop.SetOwnerWnd(this);
    m_DragDrop.m_dropTarget.Register(this);

    SetTimer(mlc::kTimerHideTips, 200);
    m_PostTask.StartThread(nullptr);
    m_MusicDownload.Init(this, m_pStore->m_strMusicFolder);
    // Playlist loading is posted only after the tree, the threads and the store's folders are set
    // up.
    PostLoad(TM_LOAD_PLAYLISTS, 1, 0);
    SetTimer(mlc::kTimerUploadProgress, 1000);
    SetTimer(mlc::kTimerUploadVerify, 1000);
    return 0;
}

void CMediaTreeList::OnDestroy() {
    // 1. The music catalogue's queue.
    m_MusicDownload.Stop();
    // 2. Downloads and the engine (the branch knows whether it is bound).
    StopAllDownloads();
    // 3. The hover tip.
    if (m_pListTip != nullptr) {
        // The window is destroyed before the object is deleted, and the pointer is nulled so the
        // destructor's delete does nothing.
        m_pListTip->DestroyWindow();
        delete m_pListTip;
        m_pListTip = nullptr;
    }
    // The hovered item handle is cleared along with the tip that showed it.
    m_hTipItem = nullptr;
    // 4. The engine message thread (told to quit first, so a thread in its
    //    wait returns at once), the disk scan and the statistics poster.
    //    A thread still busy after the stop may be waiting for this window
    //    (a playlist it adds): it is answered until it has ended, as what
    //    follows frees the store it reads.
    if (!m_pBtThread->Stop()) {
        m_pBtThread->WaitThreadWithMsgLoop(nullptr);
    }
    m_DiskFinder.StopScan(kScanStopWindowClosing);
    StopFinderAddThread();
    m_PostTask.RequestExit();
    m_PostTask.StopThreadAndWait(nullptr, 100);
    // 5. The store.
    m_pStore.reset();
    // 6. The branches' records and node data.
    FreeDownloadNodes();
    FreeLocalMediaNodes();
    FreePlaylistNodes();
    FreeMusicNodes();
    // 7. The bus module lets the window go; the fixed nodes' data.
    theBusModule.SetListWnd(nullptr);
    for (HTREELISTITEM fixed :
         {m_hMyDownloadsItem, m_hDownloadingItem, m_hDownloadedItem, m_hLocalFilesItem,
          m_hSearchLocalItem, m_hPlaylistsItem, m_hMusicChartsItem, m_hMusicPlaceholderItem}) {
        if (fixed != nullptr) {
            // FreeItemData also clears the current and last played pointers when they refer to
            // this data. The item's data is then set to null without a refresh.
            FreeItemData(GetNodeData(fixed));
            SetItemData(fixed, nullptr, FALSE);
        }
    }
    RemoveUploadNodes();
    // 8. The bus registration.
    if (theMessageBus != nullptr) {
        theMessageBus->lpVtbl->UnregisterModule(theMessageBus, "reelbox");
    }
    // 9. The skin.
    theSkinResource.Release();
    SkinControl::GetSkinModule().Uninit();
    // 10. The thread pool.
    theThreadPool.RemoveAllWorkItems();
    // Pending work items are dropped first, so the stop, with its wait of 300, deals only with
    // running ones.
    theThreadPool.Stop(300);
    // Each icon is destroyed once and nulled, so a second pass skips it.
    for (ui::HICON* icon : {&m_hEmptyIcon, &m_hUpdatingIcon}) {
        if (*icon != nullptr) {
            ui::DestroyIcon(*icon);
            *icon = nullptr;
        }
    }
    // 11. The tree list.
    CTreeListCtrl::OnDestroy();
}

CMediaLibraryStore* CMediaTreeList::GetStore() const {
    return m_pStore.get();
}

void CMediaTreeList::StopFinderAddThread() {
    // Asks the add thread to exit and then waits up to 1000 for it; both OnDestroy and the
    // destructor call this.
    CDiskMediaFinder::CDiskMediaAddThread& adder = m_DiskFinder.GetAddThread();
    adder.RequestExit();
    adder.StopThreadAndWait(nullptr, 1000);
}

BOOL CMediaTreeList::CreateRootNodes() {
    // The zeroed buffer makes folder[0] zero when nothing is read.
    char16_t folder[kDownloadDirChars] = {};
    ReadProfileString(mlc::kSectionCommon, kDownloadDirKey, u"", folder, kDownloadDirChars,
                      mlc::kIniFile);
    // A missing or nonexistent folder is replaced in the profile by OrvDownload on the fixed drive
    // with the most free space, such as "D:\" giving "D:\OrvDownload". The folder itself is not
    // created here.
    if (folder[0] == 0 || fs::GetAttributes(WStringView(folder)) == fs::kInvalidAttributes) {
        const WString fresh = GetDownloadRootDrive() + u"OrvDownload";
        WriteProfileString(mlc::kSectionCommon, kDownloadDirKey, fresh.c_str(), mlc::kIniFile);
    }

    // SetShowRoot(FALSE) was called earlier, so the root itself is not shown.
    m_hRootItem = InsertItem(mlc::kTextRoot, nullptr, nullptr, nullptr, TRUE, FALSE);
    if (m_hRootItem == nullptr) {
        return FALSE;
    }
    // Each entry holds the member to fill, its text, its type and the member holding its parent.
    // The parent is read when the entry is inserted, so a parent's entry must come before its
    // children's.
    struct Fixed {
        HTREELISTITEM* item;
        const char16_t* text;
        int32_t type;
        HTREELISTITEM* parent;
    };
    const Fixed nodes[] = {
        {&m_hMyDownloadsItem, mlc::kTextMyDownloads, kNodeMyDownloads, &m_hRootItem},
        {&m_hDownloadingItem, mlc::kTextDownloading, kNodeDownloading, &m_hMyDownloadsItem},
        {&m_hDownloadedItem, mlc::kTextDownloaded, kNodeDownloaded, &m_hMyDownloadsItem},
        {&m_hLocalFilesItem, mlc::kTextLocalFiles, kNodeLocalFiles, &m_hRootItem},
        {&m_hSearchLocalItem, mlc::kTextSearchLocal, kNodeSearchLocal, &m_hLocalFilesItem},
        {&m_hPlaylistsItem, mlc::kTextPlaylists, kNodePlaylists, &m_hRootItem},
        {&m_hMusicChartsItem, mlc::kTextMusicCharts, kNodeMusicCharts, &m_hRootItem},
        {&m_hMusicPlaceholderItem, mlc::kTextUpdating, kNodePlaceholder, &m_hMusicChartsItem},
    };
    for (const Fixed& node : nodes) {
        *node.item = InsertNode(node.text, node.type, nullptr, *node.parent);
        if (*node.item == nullptr) {
            return FALSE;
        }
    }
    Expand(m_hRootItem, FALSE);
    return TRUE;
}

WString CMediaTreeList::GetDownloadRootDrive() {
    WString best;
    uint64_t bestFree = 0;
    // Only fixed drives count, and a drive whose free space cannot be read is skipped. Only
    // strictly more free space replaces the best, so on a tie the first drive wins.
    for (const WString& root : GetLogicalDriveStrings()) {
        if (GetDriveType(root) != DriveType::Fixed) {
            continue;
        }
        DiskFreeSpace space;
        if (GetDiskFreeSpaceEx(root, &space) && space.availableToCaller > bestFree) {
            bestFree = space.availableToCaller;
            best = root;
        }
    }
    // Empty when no fixed drive reports free space above zero.
    return best;
}

HTREELISTITEM CMediaTreeList::InsertNode(const WString& text, int32_t type, void* record,
                                         HTREELISTITEM parent, HTREELISTITEM after, BOOL append,
                                         BOOL refresh) {
    // The node gets a new data block; if insertion fails it is deleted here, so a null return
    // leaves nothing to free.
    auto* data = new tagMediaItemData;
    data->type = type;
    data->record = record;
    HTREELISTITEM item = InsertItem(text.c_str(), data, parent, after, append, refresh);
    if (item == nullptr) {
        delete data;
    }
    return item;
}

tagMediaItemData* CMediaTreeList::GetNodeData(HTREELISTITEM item) {
    // A null item gives null without asking the control.
    return item != nullptr ? static_cast<tagMediaItemData*>(GetItemData(item)) : nullptr;
}

int32_t CMediaTreeList::GetNodeType(HTREELISTITEM item) {
    const tagMediaItemData* data = GetNodeData(item);
    // Type 0 stands for a null item or an item without data.
    return data != nullptr ? data->type : 0;
}

void CMediaTreeList::FreeItemData(tagMediaItemData* data) {
    if (data == nullptr) {
        return;
    }
    // Pointers that refer to this data are cleared before it is deleted, so none are left pointing
    // at freed memory.
    if (m_pCurrentPlayItem == data) {
        m_pCurrentPlayItem = nullptr;
    }
    if (m_LastPlayItem.pItemData == data) {
        m_LastPlayItem.pItemData = nullptr;
        m_LastPlayItem.hLastPlayItem = nullptr;
    }
    delete data;
}

void CMediaTreeList::RemoveNode(HTREELISTITEM item, BOOL refresh) {
    // Only the last played handle is cleared; its data pointer is left as it is.
    if (m_LastPlayItem.hLastPlayItem == item) {
        m_LastPlayItem.hLastPlayItem = nullptr;
    }
    DeleteItem(item, refresh);
}
