// The media tree window's user-video members: the branch object with the
// adapter through which it works the tree, and the forwards the window's
// core and messages call.
#include <memory>

#include "mlc/media_tree_list.h"
#include "mlc/uservideo/upload_speed_file.h"
#include "mlc/uservideo/user_video_branch.h"
#include "mls/settings/skin_resource.h"
#include "mlsv/uservideo/user_video_libraries.h"
#include "platform/ui/input.h"

using namespace plat;
namespace ui = plat::ui;

// The tree window seen by the branch.
class CUserVideoTreeAdapter : public IUserVideoTreeHost {
public:
    // Holds the tree without owning it: the adapter never deletes it, so the tree must outlive the
    // adapter.
    explicit CUserVideoTreeAdapter(CMediaTreeList* tree) : m_tree(tree) {}

    HTREELISTITEM GetRootItem() override { return m_tree->GetRootItem(); }
    // kInsertFirst and kInsertLast are markers, not rows. Both pass no sibling, with FALSE for
    // first and TRUE for last, and any other value is passed on as the sibling to insert after.
    HTREELISTITEM InsertItem(const std::u16string& text, tagMediaItemData* data,
                             HTREELISTITEM parent, HTREELISTITEM after, bool refresh) override {
        if (after == kInsertFirst) {
            return m_tree->InsertItem(text.c_str(), data, parent, nullptr, FALSE, refresh);
        }
        if (after == kInsertLast) {
            return m_tree->InsertItem(text.c_str(), data, parent, nullptr, TRUE, refresh);
        }
        return m_tree->InsertItem(text.c_str(), data, parent, after, FALSE, refresh);
    }
    void DeleteItem(HTREELISTITEM item, bool refresh) override {
        m_tree->RemoveNode(item, refresh);
    }
    void FreeItemData(tagMediaItemData* data) override { m_tree->FreeItemData(data); }
    bool IsValidItem(HTREELISTITEM item) override {
        // Null is rejected here so the tree is never asked about a null row.
        return item != nullptr && m_tree->IsValidItem(item);
    }
    tagMediaItemData* GetItemData(HTREELISTITEM item) override {
        return static_cast<tagMediaItemData*>(m_tree->GetItemData(item));
    }
    void SetItemText(HTREELISTITEM item, const std::u16string& text, bool refresh) override {
        m_tree->SetItemText(item, text.c_str(), refresh);
    }
    HTREELISTITEM GetChildItem(HTREELISTITEM item) override { return m_tree->GetChildItem(item); }
    HTREELISTITEM GetNextSiblingItem(HTREELISTITEM item) override {
        return m_tree->GetNextSiblingItem(item);
    }
    bool IsExpanded(HTREELISTITEM item) override { return m_tree->IsItemExpanded(item); }
    void Expand(HTREELISTITEM item, bool expand, bool refresh) override {
        if (expand) {
            m_tree->Expand(item, refresh);
        } else {
            m_tree->Collapse(item, refresh);
        }
    }
    HTREELISTITEM GetHotItem() override { return m_tree->GetHotItem(); }
    void SetItemHeight(HTREELISTITEM item, int height, bool refresh) override {
        m_tree->SetItemHeight(item, height, refresh);
    }
    bool GetItemRect(HTREELISTITEM item, RECT* rect) override {
        // Reports a rectangle only for rows in view, so RepaintItem skips rows scrolled out of
        // sight.
        return m_tree->IsItemInView(item) && m_tree->GetItemRect(item, rect);
    }
    void RepaintItem(HTREELISTITEM item) override {
        RECT row;
        // Without a window there is nothing to invalidate. FALSE asks for no background erase.
        if (m_tree->m_hWnd && GetItemRect(item, &row)) {
            m_tree->InvalidateRect(&row, FALSE);
        }
    }
    void Refresh() override { m_tree->Refresh(); }
    void EnsureVisible(HTREELISTITEM item) override { m_tree->EnsureVisible(item); }
    void SetItemButtons(HTREELISTITEM item, CTreeListButtons* buttons) override {
        m_tree->SetItemButtons(item, buttons);
    }
    CTreeListButtons* GetItemButtons(HTREELISTITEM item) override {
        return m_tree->GetItemButtons(item);
    }
    HWND GetTreeWindow() override { return m_tree->m_hWnd; }
    HWND GetPlayerWindow() override { return m_tree->GetPlayerWnd(); }
    int ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                       UINT type) override {
        return m_tree->MessageBox(text.c_str(), caption.c_str(), type);
    }
    void PlayFile(HTREELISTITEM item, const std::u16string& path) override {
        // The file is played first, and then the row and its node data are marked as the current
        // play item.
        m_tree->PlayUrl(path);
        m_tree->SetCurrentPlayItem(m_tree->GetNodeData(item), item);
    }
    void HideTips() override { m_tree->HideTips(); }
    void ShowErrorTip(int x, int y, const std::u16string& text) override {
        m_tree->m_ErrorTip.ShowTip(x, y, CString(text.c_str()));
    }
    void ShowListTip(int x, int y, int type, HTREELISTITEM item) override {
        // The list tip may be missing or not yet created, in which case nothing is shown.
        // Otherwise the anchor and the item are set before the timer starts, so the delayed tip
        // appears at that point for that row and type.
        if (m_tree->m_pListTip != nullptr && m_tree->m_pListTip->m_hWnd) {
            m_tree->m_pListTip->SetAnchorPoint(x, y);
            m_tree->m_pListTip->SetTipItem(tagTipItem{type, item});
            m_tree->m_pListTip->StartShowTimer();
        }
    }
    // Uses the system hand cursor for the row buttons.
    void SetHandCursor() override { ui::SetCursor(ui::LoadCursor(ui::IDC_HAND)); }
    HBITMAP GetSkinImage(int id) override {
        return theSkinResource.GetBitmap(static_cast<UINT>(id));
    }

private:
    CMediaTreeList* m_tree;
};

// The adapter is declared before the branch, so it is built first and the branch gets a pointer to
// a finished adapter. On destruction the branch goes first, while the adapter it uses is still
// alive.
struct CMediaTreeList::UserVideoParts {
    explicit UserVideoParts(CMediaTreeList* tree) : adapter(tree), branch(&adapter) {}
    CUserVideoTreeAdapter adapter;
    CUserVideoBranch branch;
};

CMediaTreeList::UserVideoParts* CMediaTreeList::NewUserVideoParts(CMediaTreeList* tree) {
    return new UserVideoParts(tree);
}

void CMediaTreeList::DeleteUserVideoParts(UserVideoParts* parts) {
    // The upload dialog library is unloaded before the parts it serves are deleted.
    theUploadDialogApi.Unload();
    delete parts;
}

// Returns a reference, so window code reads and writes the branch's opened row directly, with no
// copy to keep in step.
HTREELISTITEM& CMediaTreeList::UserVideoOpenedRow() {
    return m_pUserVideo->branch.OpenedRowRef();
}

// Same as UserVideoOpenedRow, for the row whose button is held down.
HTREELISTITEM& CMediaTreeList::UserVideoPressedRow() {
    return m_pUserVideo->branch.PressedRowRef();
}

void CMediaTreeList::LoadUploadDialogLibrary() {
    // Init runs only after a successful load.
    if (theUploadDialogApi.Load()) {
        theUploadDialogApi.Init();
    }
}

void CMediaTreeList::FreeUploadDialogLibrary() {
    theUploadDialogApi.Unload();
}

void CMediaTreeList::SetUploadSpeedFolder(const WString& folder) {
    SetUserVideoFolder(folder);
}

void CMediaTreeList::OnLogin(const WString& userId, int32_t level) {
    // The window keeps its own copy of the user id and level before the branch is told about the
    // login.
    m_UserId = userId;
    m_UserLevel = level;
    m_pUserVideo->branch.OnLogin(userId, level);
}

void CMediaTreeList::ShowUploadDialog() {
    m_pUserVideo->branch.ShowUploadDialog();
}

HTREELISTITEM CMediaTreeList::GetMyUploadsItem() {
    return m_pUserVideo->branch.MyUploadsItem();
}

HTREELISTITEM CMediaTreeList::GetUploadingItem() {
    return m_pUserVideo->branch.UploadingItem();
}

void CMediaTreeList::PollUploadProgress() {
    m_pUserVideo->branch.PollUploadProgress();
}

void CMediaTreeList::PollUploadVerify() {
    m_pUserVideo->branch.PollUploadVerify();
}

BOOL CMediaTreeList::OpenUploadRow(HTREELISTITEM item, BOOL open) {
    // Any nonzero BOOL counts as open.
    return m_pUserVideo->branch.OpenUploadRow(item, open != FALSE);
}

BOOL CMediaTreeList::ClickItemButton(HTREELISTITEM item, CPoint point) {
    return m_pUserVideo->branch.ClickItemButton(item, point);
}

void CMediaTreeList::ResetItemButtons(HTREELISTITEM item) {
    m_pUserVideo->branch.ResetItemButtons(item);
}

void CMediaTreeList::PressItemButtons(HTREELISTITEM item, CPoint point) {
    m_pUserVideo->branch.PressItemButtons(item, point);
}

void CMediaTreeList::HoverItemButtons(HTREELISTITEM item, CPoint point) {
    m_pUserVideo->branch.HoverItemButtons(item, point);
}

BOOL CMediaTreeList::SetButtonCursor(HTREELISTITEM item, CPoint point) {
    return m_pUserVideo->branch.SetButtonCursor(item, point);
}

void CMediaTreeList::ClearItemButtons(HTREELISTITEM item) {
    m_pUserVideo->branch.ClearItemButtons(item, false);
}

void CMediaTreeList::PlayUploadItem(HTREELISTITEM item) {
    m_pUserVideo->branch.PlayUploadItem(item);
}

void CMediaTreeList::OpenUploadedVideoPage(HTREELISTITEM item) {
    // Posts the guide page address to the player window rather than opening it in a browser.
    m_pUserVideo->branch.PostGuidePage(item);
}

void CMediaTreeList::BuildUploadMenu(plat::fw::CMenu& menu, HTREELISTITEM item) {
    // Each entry from the branch becomes a native menu item: separators as MF_SEPARATOR,
    // everything else as a string carrying its command id.
    for (const UploadMenuEntry& entry : m_pUserVideo->branch.BuildUploadMenu(item)) {
        if (entry.IsSeparator()) {
            menu.AppendMenu(ui::MF_SEPARATOR);
        } else {
            menu.AppendMenu(ui::MF_STRING, static_cast<plat::fw::UINT_PTR>(entry.command),
                            entry.text);
        }
    }
}

void CMediaTreeList::OnUploadMenuCommand(UINT command, HTREELISTITEM item) {
    m_pUserVideo->branch.OnUploadMenuCommand(static_cast<int>(command), item);
}

void CMediaTreeList::RemoveUploadNodes() {
    m_pUserVideo->branch.RemoveUploadNodes();
}

BOOL CMediaTreeList::IsUploadFailed(HTREELISTITEM item) {
    return m_pUserVideo->branch.IsUploadFailed(item) ? TRUE : FALSE;
}

void CMediaTreeList::ShowUploadErrorTip(HTREELISTITEM item, CPoint point) {
    m_pUserVideo->branch.ShowUploadErrorTip(item, point);
}

LRESULT CMediaTreeList::OnUploadAdd(WPARAM wParam, LPARAM) {
    // WPARAM carries a pointer to the message's struct, and LPARAM is not used. The handler always
    // returns 0.
    m_pUserVideo->branch.OnUploadAdd(reinterpret_cast<tagUploadDialogInfo*>(wParam));
    return 0;
}

LRESULT CMediaTreeList::OnUploadState(WPARAM wParam, LPARAM) {
    m_pUserVideo->branch.OnUploadState(reinterpret_cast<tagUploadState*>(wParam));
    return 0;
}

LRESULT CMediaTreeList::OnUploadProgress(WPARAM wParam, LPARAM) {
    m_pUserVideo->branch.OnUploadProgress(reinterpret_cast<tagUploadProgress*>(wParam));
    return 0;
}

LRESULT CMediaTreeList::OnUploadList(WPARAM wParam, LPARAM) {
    m_pUserVideo->branch.OnUploadList(reinterpret_cast<tagUploadFileList*>(wParam));
    return 0;
}

// The branch is told that the clipcore library has loaded, and the handler returns 0.
LRESULT CMediaTreeList::OnClipcoreLoaded(WPARAM, LPARAM) {
    m_pUserVideo->branch.OnClipcoreLoaded();
    return 0;
}

plat::ui::Hwnd CMediaTreeList::GetListWindow() const {
    return m_hWnd;
}

void CMediaTreeList::SetUploadMinLevel(int32_t level) {
    m_pUserVideo->branch.SetUploadMinLevel(level);
}

void CMediaTreeList::SetUploadFileTypes(const std::u16string& text) {
    m_pUserVideo->branch.SetUploadFileTypes(text);
}
