// The rows' item buttons (hover, press, click), the opened queue row, the
// context menus with their commands, and the hover tips of the branch.
#include "mlc/uservideo/dlg_property_upload.h"
#include "mlc/uservideo/user_video_branch.h"
#include "platform/ui/metrics.h"
#include "platform/ui/window.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// Half-open test: the right and bottom edges are excluded. For r = {0, 0, 10, 10}, (9, 9) is
// inside and (10, 5) is not, and an empty or inverted rect contains no point.
bool Inside(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

// Returns a heap button that the caller owns until it sits in a CTreeListButtons handed to the
// host; ClearItemButtons deletes it later.
tagItemButton* CUserVideoBranch::NewItemButton(const UploadButtonSpec& spec) {
    auto* button = new tagItemButton;
    button->strText = spec.text;
    button->nCommandId = static_cast<UINT>(spec.command);
    button->hImage = m_host->GetSkinImage(spec.image);
    return button;
}

// Does nothing for a null or invalid row, or for a row with no buttons.
void CUserVideoBranch::ClearItemButtons(HTREELISTITEM row, bool repaint) {
    if (row == nullptr || !m_host->IsValidItem(row)) {
        return;
    }
    CTreeListButtons* buttons = m_host->GetItemButtons(row);
    if (buttons == nullptr) {
        return;
    }
    // The list is detached from the host before its buttons are freed, so the host never points at
    // a deleted list.
    m_host->SetItemButtons(row, nullptr);
    for (tagItemButton* button : *buttons) {
        delete button;
    }
    delete buttons;
    if (repaint) {
        RepaintIfInView(row);
    }
}

// Only rows with a queue record get buttons, taken from QueueRowButtons for the record's state.
// The old set is cleared without a repaint, so the row repaints at most once, here.
void CUserVideoBranch::UpdateItemButtons(HTREELISTITEM row, bool repaint) {
    const tagUploadingItem* record = QueueRecord(row);
    if (record == nullptr) {
        return;
    }
    ClearItemButtons(row, false);
    auto* buttons = new CTreeListButtons;
    for (const UploadButtonSpec& spec : QueueRowButtons(record->state)) {
        buttons->push_back(NewItemButton(spec));
    }
    m_host->SetItemButtons(row, buttons);
    if (repaint) {
        RepaintIfInView(row);
    }
}

// Grows a queue row to kOpenedUploadRowHeight, gives it buttons and remembers it as the opened
// row. With notOpened false, a row already taller than kUploadRowHeight counts as open and the
// call returns FALSE with no change.
BOOL CUserVideoBranch::OpenUploadRow(HTREELISTITEM row, bool notOpened) {
    RECT rect;
    if (QueueRecord(row) == nullptr || !m_host->GetItemRect(row, &rect)) {
        return FALSE;
    }
    if (!notOpened && rect.bottom - rect.top > kUploadRowHeight) {
        return FALSE;
    }
    m_host->SetItemHeight(row, kOpenedUploadRowHeight, false);
    UpdateItemButtons(row, false);
    m_OpenedUploadRow = row;
    return TRUE;
}

// Shrinks the opened row and drops its buttons, unless it is the row just clicked. The pointer is
// cleared even when the item is no longer valid, so a dead handle is never used again.
void CUserVideoBranch::CloseOpenedRow(HTREELISTITEM clicked) {
    if (m_OpenedUploadRow == nullptr || m_OpenedUploadRow == clicked) {
        return;
    }
    if (m_host->IsValidItem(m_OpenedUploadRow)) {
        m_host->SetItemHeight(m_OpenedUploadRow, kUploadRowHeight, false);
        ClearItemButtons(m_OpenedUploadRow, false);
    }
    m_OpenedUploadRow = nullptr;
}

// Returns whether the row's type belongs to this branch. Clicking one of these rows, or any click
// that closed another row's opened state, triggers a host refresh.
bool CUserVideoBranch::OnRowClick(HTREELISTITEM row) {
    // Read before CloseOpenedRow resets m_OpenedUploadRow, so a click on a foreign row that closed
    // our row still refreshes.
    const bool hadOpened = m_OpenedUploadRow != nullptr && m_OpenedUploadRow != row;
    CloseOpenedRow(row);
    const int32_t type = RowType(row);
    bool ours = true;
    switch (type) {
        case kNodeUploadingFile:
            // After CloseOpenedRow the opened row is either null or this row. A click on the
            // already opened row passes false, and its height makes OpenUploadRow refuse. A click
            // on a new row passes true and opens it.
            OpenUploadRow(row, row != m_OpenedUploadRow);
            break;
        case kNodeUploading:
            // Fresh numbers before the folder opens.
            if (!m_host->IsExpanded(row)) {
                PollUploadProgress();
            }
            break;
        case kNodeUploadedVideo:
            PostGuidePage(row);
            break;
        case kNodeMyUploads:
        case kNodeUploadAction:
        case kNodeUploaded:
            break;
        default:
            ours = false;
            break;
    }
    if (ours || hadOpened) {
        m_host->Refresh();
    }
    return ours;
}

// On mouse-down, releases the press held by any other row, then marks pressed only the buttons
// under the point and clears hot on all of them. Non-button row types and rows without buttons
// stop after that first step.
void CUserVideoBranch::PressItemButtons(HTREELISTITEM row, POINT point) {
    if (m_PressedButtonItem != nullptr && m_PressedButtonItem != row) {
        ResetItemButtons(m_PressedButtonItem);
    }
    // Stored before the type check, so ClickItemButton sees this row as the pressed one even when
    // its type has no buttons.
    m_PressedButtonItem = row;
    const int32_t type = RowType(row);
    if (type != kNodeUploadAction && type != kNodeUploadingFile) {
        return;
    }
    CTreeListButtons* buttons = m_host->GetItemButtons(row);
    if (buttons == nullptr) {
        return;
    }
    bool changed = false;
    for (tagItemButton* button : *buttons) {
        const BOOL pressed = Inside(button->rcButton, point) ? TRUE : FALSE;
        // Collects any change across buttons, so the row repaints once, and only when something
        // changed.
        changed |= button->bPressed != pressed || button->bHot != FALSE;
        button->bPressed = pressed;
        button->bHot = FALSE;
    }
    if (changed) {
        RepaintIfInView(row);
    }
}

// On mouse move, when the pointer leaves a row, that row's buttons are reset, unless it holds the
// press. This way a press survives dragging out and back in. Pressed buttons keep their pressed
// look and are never made hot.
void CUserVideoBranch::HoverItemButtons(HTREELISTITEM row, POINT point) {
    if (m_LastHoverRow != row) {
        if (m_LastHoverRow != nullptr && m_LastHoverRow != m_PressedButtonItem &&
            m_host->IsValidItem(m_LastHoverRow)) {
            ResetItemButtons(m_LastHoverRow);
        }
        m_LastHoverRow = row;
    }
    if (row == nullptr || !m_host->IsValidItem(row)) {
        return;
    }
    if (CTreeListButtons* buttons = m_host->GetItemButtons(row)) {
        bool changed = false;
        for (tagItemButton* button : *buttons) {
            if (button->bPressed) {
                continue;
            }
            const BOOL hot = Inside(button->rcButton, point) ? TRUE : FALSE;
            changed |= button->bHot != hot;
            button->bHot = hot;
        }
        if (changed) {
            RepaintIfInView(row);
        }
    }
    SetButtonCursor(row, point);
}

// Sets the hand cursor and returns TRUE when the point lies over any button of the row. Otherwise
// it returns FALSE and leaves the cursor as it is.
BOOL CUserVideoBranch::SetButtonCursor(HTREELISTITEM row, POINT point) {
    if (row == nullptr || !m_host->IsValidItem(row)) {
        return FALSE;
    }
    if (CTreeListButtons* buttons = m_host->GetItemButtons(row)) {
        for (const tagItemButton* button : *buttons) {
            if (Inside(button->rcButton, point)) {
                m_host->SetHandCursor();
                return TRUE;
            }
        }
    }
    return FALSE;
}

// Clears hot and pressed on every button, and repaints whenever the row has a button list.
void CUserVideoBranch::ResetItemButtons(HTREELISTITEM row) {
    if (row == nullptr || !m_host->IsValidItem(row)) {
        return;
    }
    if (CTreeListButtons* buttons = m_host->GetItemButtons(row)) {
        for (tagItemButton* button : *buttons) {
            button->bHot = FALSE;
            button->bPressed = FALSE;
        }
        RepaintIfInView(row);
    }
}

// On mouse-up, a command runs only for the first button, in list order, that was pressed, is
// enabled and still has the point inside it. Example: pressing A, dragging onto B and releasing
// runs nothing, because A is no longer under the point and B was never pressed; B is then shown
// hot.
BOOL CUserVideoBranch::ClickItemButton(HTREELISTITEM row, POINT point) {
    if (m_PressedButtonItem != nullptr && m_PressedButtonItem != row) {
        ResetItemButtons(m_PressedButtonItem);
        m_PressedButtonItem = nullptr;
    }
    if (row == nullptr || !m_host->IsValidItem(row)) {
        return FALSE;
    }
    CTreeListButtons* buttons = m_host->GetItemButtons(row);
    if (buttons == nullptr) {
        return FALSE;
    }
    const tagItemButton* clicked = nullptr;
    for (tagItemButton* button : *buttons) {
        const bool inside = Inside(button->rcButton, point);
        if (clicked == nullptr && button->bPressed && button->enabled && inside) {
            clicked = button;
        }
        button->bHot = inside ? TRUE : FALSE;
        button->bPressed = FALSE;
    }
    // The repaint happens before the command, because the command may remove the row.
    RepaintIfInView(row);
    if (clicked == nullptr) {
        return FALSE;
    }
    // The command may delete the row and its buttons: it runs on a copy.
    const tagItemButton button = *clicked;
    OnItemButtonCommand(button, row);
    return TRUE;
}

// Shared by button clicks and menu commands, and returns true when the command was handled. Start
// and retry send the same request.
bool CUserVideoBranch::RunRowCommand(int command, HTREELISTITEM row) {
    switch (command) {
        case kCmdUploadStart:
        case kCmdUploadRetry:
            SendUploadCommand(row, 1, true);
            return true;
        case kCmdUploadPause:
            SendUploadCommand(row, 3, true);
            return true;
        case kCmdUploadDelete:
            DeleteUploadItem(row);
            return true;
        default:
            return false;
    }
}

// The upload-video id opens the dialog; every other id goes to RunRowCommand.
void CUserVideoBranch::OnItemButtonCommand(const tagItemButton& button, HTREELISTITEM row) {
    const int command = static_cast<int>(button.nCommandId);
    if (command == kCmdUploadVideo) {
        ShowUploadDialog();
    } else {
        RunRowCommand(command, row);  // other ids do nothing
    }
}

// The menu depends on the row type, the queue state (0 when the row has no queue record) and
// whether the row is expanded, which counts as false for type 0 without asking the host.
std::vector<UploadMenuEntry> CUserVideoBranch::BuildUploadMenu(HTREELISTITEM row) {
    const int32_t type = RowType(row);
    const tagUploadingItem* record = QueueRecord(row);
    return UploadMenuEntries(type, record != nullptr ? record->state : 0,
                             type != 0 && m_host->IsExpanded(row));
}

// The row must be valid and carry item data. Row commands handled by RunRowCommand return early;
// the rest are handled below.
void CUserVideoBranch::OnUploadMenuCommand(int command, HTREELISTITEM row) {
    if (row == nullptr || !m_host->IsValidItem(row) || m_host->GetItemData(row) == nullptr ||
        RunRowCommand(command, row)) {
        return;
    }
    switch (command) {
        case kCmdUploadVideo:
            // The my-uploads node is expanded first if it is collapsed, then the dialog opens.
            if (m_MyUploadsItem != nullptr && m_host->IsValidItem(m_MyUploadsItem) &&
                !m_host->IsExpanded(m_MyUploadsItem)) {
                m_host->Expand(m_MyUploadsItem, true, true);
            }
            ShowUploadDialog();
            break;
        case kCmdUploadPlay:
            PlayUploadItem(row);
            break;
        case kCmdUploadExpand:
            if (!m_host->IsExpanded(row)) {
                m_host->Expand(row, true, true);
            }
            break;
        case kCmdUploadCollapse:
            if (m_host->IsExpanded(row)) {
                m_host->Expand(row, false, true);
            }
            break;
        case kCmdUploadingProperties:
            if (const tagUploadingItem* record = QueueRecord(row)) {
                CDlgPropertyUploadingItem dialog;
                dialog.Item() = *record;
                dialog.DoModal();
            }
            break;
        case kCmdUploadedProperties:
            if (const tagSystemProcessItem* record = UploadedRecord(row)) {
                CDlgPropertyUploadedItem dialog;
                dialog.Item() = *record;
                dialog.DoModal();
            }
            break;
        case kCmdUploadOpenPage:
            OpenUploadWebPage(row);
            break;
        case kCmdUploadCopyAddress:
            CopyPlayAddress(row);
            break;
        case kCmdUploadShare:
            ShareVideo(row);
            break;
        case kCmdUploadMyPage:
            OpenMyUploadsPage();
            break;
        case kCmdUploadSpeed:
            AdjustUploadSpeed();
            break;
        default:  // 1209 "刷新" and unknown ids
            break;
    }
}

// Picks the queue or the uploaded deletion by row type; other types are ignored.
void CUserVideoBranch::DeleteUploadItem(HTREELISTITEM row) {
    switch (RowType(row)) {
        case kNodeUploadingFile:
            DeleteUploadingItem(row);
            break;
        case kNodeUploadedVideo:
            DeleteUploadedItem(row);
            break;
        default:
            break;
    }
}

bool CUserVideoBranch::IsUploadFailed(HTREELISTITEM row) {
    const tagUploadingItem* record = QueueRecord(row);
    return record != nullptr && record->state == kUploadFailed;
}

// Shown only for queue rows with error text, and only while the cursor is inside the tree window
// less the vertical scrollbar width. The tip sits at the row's middle when the row is taller than
// kUploadRowHeight, and at its bottom edge otherwise. Example: screen top 100 and bottom 160 give
// y = 130 when opened, and 160 when not.
void CUserVideoBranch::ShowUploadErrorTip(HTREELISTITEM hot, POINT cursor) {
    const tagUploadingItem* record = QueueRecord(hot);
    RECT row;
    if (record == nullptr || record->errorText.empty() || !m_host->GetItemRect(hot, &row)) {
        return;
    }
    const HWND window = m_host->GetTreeWindow();
    ui::Point topLeft{row.left, row.top};
    ui::Point bottomRight{row.right, row.bottom};
    ui::ClientToScreen(window, &topLeft);
    ui::ClientToScreen(window, &bottomRight);
    ui::Rect frame;
    ui::GetWindowRect(window, &frame);
    // The scrollbar width is always taken off the right, so a cursor over that strip gets no tip.
    frame.right -= ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    if (!frame.Contains(ui::Point{cursor.x, cursor.y})) {
        return;
    }
    const int height = bottomRight.y - topLeft.y;
    const int y = height > kUploadRowHeight ? (topLeft.y + bottomRight.y) / 2 : bottomRight.y;
    if (CTreeListButtons* buttons = m_host->GetItemButtons(hot)) {
        for (const tagItemButton* button : *buttons) {
            const RECT& r = button->rcButton;
            if (r.right <= r.left || r.bottom <= r.top) {
                continue;
            }
            // The button grown by one pixel on every side.
            ui::Point a{r.left - 1, r.top - 1};
            ui::Point b{r.right + 1, r.bottom + 1};
            ui::ClientToScreen(window, &a);
            ui::ClientToScreen(window, &b);
            // Tested against y, where the tip would appear, and not against cursor.y, so no tip
            // lands on a button grown by one pixel.
            if (cursor.x >= a.x && cursor.x < b.x && y >= a.y && y < b.y) {
                return;
            }
        }
    }
    m_host->ShowErrorTip(cursor.x - 40, y - 4, record->errorText);
}

// Failed queue rows get the error tip. Other queue rows and uploaded videos get the list tip, 12
// pixels right of the cursor and 4 pixels above the row's bottom edge on screen.
void CUserVideoBranch::ShowHoverTip(HTREELISTITEM hot, POINT cursor) {
    RECT row;
    if (hot == nullptr || !m_host->IsValidItem(hot) || !m_host->GetItemRect(hot, &row)) {
        return;
    }
    ui::Point bottomRight{row.right, row.bottom};
    ui::ClientToScreen(m_host->GetTreeWindow(), &bottomRight);
    const int32_t type = RowType(hot);
    if (type == kNodeUploadingFile && QueueRecord(hot) != nullptr) {
        if (IsUploadFailed(hot)) {
            ShowUploadErrorTip(hot, cursor);
        } else {
            m_host->ShowListTip(cursor.x + 12, bottomRight.y - 4, type, hot);
        }
    } else if (type == kNodeUploadedVideo && UploadedRecord(hot) != nullptr) {
        m_host->ShowListTip(cursor.x + 12, bottomRight.y - 4, type, hot);
    }
}
