/*
 * Hosts a bar of owner-drawn image buttons that open popup menus of playlist commands for a tree
 * list. OnCreate makes four windowed buttons from skin images, and OnSize lines them up left to
 * right, centred vertically. OnCommand turns a button click into a menu. Before the menu it
 * expands the playlists node and selects a playlist. Afterwards it passes the chosen command to
 * the list, with either the selected playlist entry or the active playlist as its target. Clicks
 * do nothing until m_pList is set, background erasing is skipped, and painting goes through a
 * memory DC.
 */
#include "mls/treelist/tree_list_panel.h"

#include "kit_skin.h"
#include "mls/skin/skin_image.h"
#include "mls/treelist/media_tree_services.h"
#include "mls/treelist/mem_dc.h"
#include "mls/treelist/tree_list_ctrl.h"
#include "platform/framework/fw_menu.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// The buttons are owner-drawn children, so their look comes only from the skin images loaded in
// OnCreate.
constexpr DWORD kButtonStyle =
    ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN | ui::BS_OWNERDRAW;

// Images of the four buttons with windows: normal, pressed, hover, disabled.
constexpr unsigned int kButtonImages[4][4] = {
    {233, 251, 243, 233},
    {234, 250, 242, 234},
    {235, 247, 239, 235},
    {236, 248, 240, 236},
};
// Button i gets the id kFirstButtonId + i, and only this many buttons are created as windows.
constexpr unsigned int kWindowedButtons = 4;
// A click on this id acts on the selected playlist entry; every other panel button acts on the
// active playlist.
constexpr unsigned int kRemoveButtonId = 152;

}  // namespace

BEGIN_MESSAGE_MAP(CTreeListPanel, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CTreeListPanel::CTreeListPanel() = default;
CTreeListPanel::~CTreeListPanel() = default;

int CTreeListPanel::OnCreate(LPCREATESTRUCT cs) {
    // If the base window cannot be created, the panel reports -1 and creation stops.
    if (CWnd::OnCreate(cs) == -1) {
        return -1;
    }
    for (unsigned int i = 0; i < kWindowedButtons; ++i) {
        // The 200x200 rectangle only lasts until OnSize gives each button the size of its normal
        // image.
        if (!m_buttons[i].Create(u"", kButtonStyle, CRect(0, 0, 200, 200), this,
                                 kFirstButtonId + i)) {
            // A single button that fails to create fails the whole panel.
            return -1;
        }
        m_buttons[i].SetStretch(TRUE);
        const unsigned int* ids = kButtonImages[i];
        m_buttons[i].LoadImages(ids[0], ids[1], ids[2], ids[3], 0);
    }
    return 0;
}

void CTreeListPanel::OnSize(unsigned int type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // OnSize can arrive during creation, before the buttons exist, so layout waits until all four
    // have windows.
    for (unsigned int i = 0; i < kWindowedButtons; ++i) {
        if (m_buttons[i].m_hWnd == HWND{}) {
            return;
        }
    }
    // Every button takes the size of the first button's normal image, and with no image they all
    // collapse to 0x0.
    CSkinImage* image = m_buttons[0].GetNormalImage();
    const CSize size = image != nullptr ? image->GetSize(static_cast<CDC*>(nullptr)) : CSize(0, 0);
    CRect client;
    GetClientRect(&client);
    int left = client.left;
    // This centres the buttons vertically. For example, a 40-pixel client and a 24-pixel image
    // give top = client.top + 8.
    const int top = client.top + (client.Height() - size.cy) / 2;
    for (unsigned int i = 0; i < kWindowedButtons; ++i) {
        m_buttons[i].MoveWindow(left, top, size.cx, size.cy, TRUE);
        // With 24-pixel buttons and a gap of 4, the buttons sit at left offsets 0, 28, 56 and 84.
        left += size.cx + kButtonGap;
    }
}

// The windows are checked first so that either every button changes visibility or none does, and
// FALSE reports the latter.
BOOL CTreeListPanel::ShowButtons(BOOL show) {
    for (CPolyButton& button : m_buttons) {
        if (button.m_hWnd == HWND{}) {
            return 0;
        }
    }
    for (CPolyButton& button : m_buttons) {
        button.ShowWindow(static_cast<int>(show ? ui::SW_SHOW : ui::SW_HIDE));
    }
    return TRUE;
}

// Nothing happens while the playlists node is already expanded. Otherwise the node is expanded,
// and the first playlist that is already expanded is selected. If none is, the first playlist is
// expanded and selected, and a node with no playlists stays untouched.
void CTreeListPanel::EnsurePlaylistSelected() {
    CTreeListCtrl* list = m_pList->GetTreeList();
    tagTreeListItem* playlists = m_pList->GetPlaylistsNode();
    if (list == nullptr || playlists == nullptr || list->IsItemExpanded(playlists)) {
        return;
    }
    list->Expand(playlists, TRUE);
    tagTreeListItem* first = list->GetChildItem(playlists);
    for (tagTreeListItem* playlist = first; playlist != nullptr;
         playlist = list->GetNextSiblingItem(playlist)) {
        if (list->IsItemExpanded(playlist)) {
            list->SelectItem(playlist, TRUE);
            return;
        }
    }
    if (first != nullptr) {
        list->Expand(first, TRUE);
        list->SelectItem(first, TRUE);
    }
}

// The menu is built from PanelMenuEntries for this button and the list's play mode. TPM_RETURNCMD
// makes TrackPopupMenu return the picked id, or 0 when dismissed, instead of posting WM_COMMAND.
uint32_t CTreeListPanel::RunMenu(unsigned int buttonId) {
    CMenu menu;
    if (!menu.CreatePopupMenu()) {
        // Returning 0 makes a failed menu look the same as a dismissed one.
        return 0;
    }
    for (const PanelMenuEntry& entry : PanelMenuEntries(buttonId, m_pList->GetPlayMode())) {
        if (entry.command == 0) {
            menu.AppendMenu(ui::MF_SEPARATOR);
        } else {
            menu.AppendMenu(ui::MF_STRING | (entry.checked ? ui::MF_CHECKED : 0), entry.command,
                            entry.text);
        }
    }
    // The menu opens at the button's bottom-left corner; the fifth button
    // has no window and gives an empty rectangle.
    CRect button(0, 0, 0, 0);
    // buttonId must lie in [kFirstButtonId, kFirstButtonId + kButtonCount), which OnCommand checks
    // before calling.
    CPolyButton& source = m_buttons[buttonId - kFirstButtonId];
    if (source.m_hWnd != HWND{}) {
        source.GetWindowRect(&button);
    }
    const uint32_t command = static_cast<uint32_t>(
        menu.TrackPopupMenu(ui::TPM_RETURNCMD, button.left, button.bottom, this));
    menu.DestroyMenu();
    return command;
}

BOOL CTreeListPanel::OnCommand(WPARAM wParam, LPARAM lParam) {
    const unsigned int id = ui::LoWord(wParam);
    // Only panel button ids are handled here, and every command, handled or not, still reaches the
    // base class.
    if (m_pList != nullptr && id >= kFirstButtonId && id < kFirstButtonId + kButtonCount) {
        // This runs before the target is read, so the lookup below sees the tree after any
        // expansion or selection it made.
        EnsurePlaylistSelected();
        const uint32_t command = RunMenu(id);
        tagTreeListItem* target = id == kRemoveButtonId ? m_pList->GetSelectedPlaylistEntry()
                                                        : m_pList->GetActivePlaylist();
        if (target != nullptr) {
            // A dismissed menu passes 0, which the list ignores.
            m_pList->OnPlaylistCommand(command, target);
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

// Reporting the background as erased keeps the client from being cleared before OnPaint redraws
// all of it.
BOOL CTreeListPanel::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CTreeListPanel::OnPaint() {
    CPaintDC paint(this);
    CMemDC dc(&paint);
    CRect client;
    GetClientRect(&client);
    // Only the bar background is painted here, because the buttons are child windows that paint
    // themselves.
    PaintBarBackground(&dc, client);
}
