/*
 * Modal dialog that picks an upload speed mode: 1 for upload first, 2 for smart, 3 for a custom
 * maximum typed into an edit box. SetSpeedSetting is called before the dialog runs to preselect a
 * mode. GetSpeedSetting, called after it closes, reads what OnOK stored through CollectSetting.
 * Invalid custom input keeps the dialog open and shows m_ErrorTip below the edit. Any click in the
 * dialog, its frame or its controls hides the tip again.
 */
#include "mlc/uservideo/dlg_upload_speed_adjust.h"

#include <string>

#include "mlc/uservideo/upload_speed_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

constexpr int kWindowWidth = 332;
constexpr int kWindowHeight = 175;
// The edit accepts at most four characters, enough for 2048.
constexpr UINT kSpeedDigits = 4;

std::u16string Decimal(int value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

std::u16string Trimmed(const CString& text) {
    // Only spaces are trimmed: "  128 " gives "128", and a string of only spaces gives an empty
    // string.
    std::u16string value(static_cast<const char16_t*>(text));
    const size_t first = value.find_first_not_of(u' ');
    if (first == std::u16string::npos) {
        return {};
    }
    return value.substr(first, value.find_last_not_of(u' ') - first + 1);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgUploadSpeedAdjust, CDialog)
ON_WM_SIZE()
ON_WM_PARENTNOTIFY()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_NCLBUTTONDOWN()
ON_BN_CLICKED(kIdRadioUploadFirst, &CDlgUploadSpeedAdjust::UpdateEditState)
ON_BN_CLICKED(kIdRadioCustom, &CDlgUploadSpeedAdjust::UpdateEditState)
END_MESSAGE_MAP()

CDlgUploadSpeedAdjust::CDlgUploadSpeedAdjust(CWnd* parent) : CDialog(kIdDlgUploadSpeed, parent) {}

CDlgUploadSpeedAdjust::~CDlgUploadSpeedAdjust() = default;

void CDlgUploadSpeedAdjust::SetSpeedSetting(int32_t mode, int32_t speed) {
    m_InitSetting.mode = mode;
    m_InitSetting.speed = speed;
}

void CDlgUploadSpeedAdjust::GetSpeedSetting(tagUploadSpeedSetting* setting) const {
    // m_ChosenSetting is written only by CollectSetting, which runs when OK passes validation.
    if (setting != nullptr) {
        *setting = m_ChosenSetting;
    }
}

void CDlgUploadSpeedAdjust::SetEditWritable(bool writable) {
    if (CWnd* edit = GetDlgItem(kIdEditMaxSpeed)) {
        edit->SendMessage(ui::EM_SETREADONLY, writable ? FALSE : TRUE, 0);
        if (writable) {
            edit->SendMessage(ui::EM_SETLIMITTEXT, kSpeedDigits, 0);
        }
    }
}

BOOL CDlgUploadSpeedAdjust::OnInitDialog() {
    CDialog::OnInitDialog();

    // The tip draws with a copy of the dialog's own font.
    LOGFONT logFont{};
    if (CFont* font = CFont::FromHandle(GetFont()); font != nullptr && font->GetLogFont(&logFont)) {
        m_Font.CreateFontIndirect(&logFont);
        m_ErrorTip.SetTipFont(static_cast<HFONT>(m_Font.GetSafeHandle()));
    }

    // Mode 0 is shown as upload first, and only the custom mode makes the edit writable and fills
    // it. An unknown mode checks no button.
    switch (m_InitSetting.mode) {
        case 0:
        case 1:
            CheckDlgButton(kIdRadioUploadFirst, ui::BST_CHECKED);
            break;
        case 2:
            CheckDlgButton(kIdRadioSmart, ui::BST_CHECKED);
            break;
        case 3:
            CheckDlgButton(kIdRadioCustom, ui::BST_CHECKED);
            SetEditWritable(true);
            SetDlgItemText(kIdEditMaxSpeed, Decimal(m_InitSetting.speed).c_str());
            break;
        default:
            break;
    }
    // The range label reads KB/s followed by the minimum and maximum, as in KB/s 10-2048 for
    // limits 10 and 2048.
    SetDlgItemText(kIdLabelSpeedRange,
                   (u"KB/s " + Decimal(m_nMinSpeed) + u"-" + Decimal(m_nMaxSpeed)).c_str());

    // Clicks on these controls reach the dialog as WM_PARENTNOTIFY, so a
    // click anywhere hides the tip.
    for (int id :
         {kIdRadioUploadFirst, kIdRadioSmart, kIdRadioCustom, kIdLabelMaxSpeed, kIdEditMaxSpeed,
          kIdLabelSpeedRange, static_cast<int>(ui::IDOK), static_cast<int>(ui::IDCANCEL)}) {
        if (CWnd* control = GetDlgItem(id)) {
            control->ModifyStyleEx(ui::WS_EX_NOPARENTNOTIFY, 0);
        }
    }

    CRect window;
    GetWindowRect(&window);
    // The window size is fixed before layout because the positions below are offsets from the
    // resulting client rectangle.
    MoveWindow(window.left, window.top, kWindowWidth, kWindowHeight);
    LayoutControls();
    return TRUE;
}

void CDlgUploadSpeedAdjust::LayoutControls() {
    if (!m_hWnd) {
        return;
    }
    CRect client;
    GetClientRect(&client);
    // Moves a control's top-left corner to (x, y) in client coordinates,
    // keeping its size; answers its new rectangle (empty when missing).
    const auto place = [this](int id, int x, int y) {
        CWnd* control = GetDlgItem(id);
        if (control == nullptr) {
            return CRect(0, 0, 0, 0);
        }
        CRect r;
        control->GetWindowRect(&r);
        // Window rectangles are used only for size, so the position comes entirely from x and y.
        const CRect moved(x, y, x + r.Width(), y + r.Height());
        control->MoveWindow(moved.left, moved.top, moved.Width(), moved.Height());
        return moved;
    };
    const auto height = [this](int id) {
        CRect r(0, 0, 0, 0);
        if (CWnd* control = GetDlgItem(id)) {
            control->GetWindowRect(&r);
        }
        return r.Height();
    };
    place(kIdRadioUploadFirst, client.left + 20, client.top + 20);
    place(kIdRadioSmart, client.left + 20, client.top + 43);
    place(kIdRadioCustom, client.left + 20, client.top + 43);
    place(kIdLabelMaxSpeed, client.left + 36, client.top + 73);
    const CRect edit = place(kIdEditMaxSpeed, client.left + 119, client.top + 69);
    place(kIdLabelSpeedRange, edit.right + 5, client.top + 73);
    // OK and Cancel sit 20 pixels above the client bottom, with Cancel 10 pixels right of OK.
    const CRect ok = place(ui::IDOK, client.left + 150, client.bottom - 20 - height(ui::IDOK));
    place(ui::IDCANCEL, ok.right + 10, client.bottom - 20 - height(ui::IDCANCEL));
}

void CDlgUploadSpeedAdjust::OnSize(UINT, int, int) {
    // The default size handling runs first, then the controls are placed against the new client
    // area.
    Default();
    LayoutControls();
}

void CDlgUploadSpeedAdjust::UpdateEditState() {
    const bool custom = IsDlgButtonChecked(kIdRadioCustom) == ui::BST_CHECKED;
    SetEditWritable(custom);
    if (custom) {
        if (CWnd* edit = GetDlgItem(kIdEditMaxSpeed)) {
            edit->SetFocus();
        }
    }
}

int32_t CDlgUploadSpeedAdjust::ReadSpeed() const {
    CString text;
    GetDlgItemText(kIdEditMaxSpeed, text);
    return LeadingDecimal(Trimmed(text));
}

BOOL CDlgUploadSpeedAdjust::ValidateInput() {
    // Non-custom modes have no input to check and always pass.
    if (IsDlgButtonChecked(kIdRadioCustom) != ui::BST_CHECKED) {
        return TRUE;
    }
    CString text;
    GetDlgItemText(kIdEditMaxSpeed, text);
    if (Trimmed(text).empty()) {
        ShowInputTip(kIdEditMaxSpeed, u"请输入最大上传速度");
        return FALSE;
    }
    const int32_t speed = ReadSpeed();
    if (speed < m_nMinSpeed) {
        ShowInputTip(kIdEditMaxSpeed, u"输入值必须大于等于10");
        return FALSE;
    }
    if (speed > m_nMaxSpeed) {
        ShowInputTip(kIdEditMaxSpeed, u"输入值必须小于等于2048");
        return FALSE;
    }
    return TRUE;
}

void CDlgUploadSpeedAdjust::CollectSetting() {
    // Resetting to {0, 0} leaves speed 0 for non-custom modes and mode 0 if no button is checked.
    m_ChosenSetting = tagUploadSpeedSetting{0, 0};
    if (IsDlgButtonChecked(kIdRadioUploadFirst) == ui::BST_CHECKED) {
        m_ChosenSetting.mode = 1;
    } else if (IsDlgButtonChecked(kIdRadioSmart) == ui::BST_CHECKED) {
        m_ChosenSetting.mode = 2;
    } else if (IsDlgButtonChecked(kIdRadioCustom) == ui::BST_CHECKED) {
        m_ChosenSetting.mode = 3;
        m_ChosenSetting.speed = ReadSpeed();
    }
}

void CDlgUploadSpeedAdjust::OnOK() {
    // Returning without EndDialog keeps the dialog open with the tip showing.
    if (!ValidateInput()) {
        return;
    }
    CollectSetting();
    EndDialog(ui::IDOK);
}

void CDlgUploadSpeedAdjust::ShowInputTip(int controlId, const char16_t* text) {
    CWnd* control = GetDlgItem(controlId);
    if (control == nullptr || !m_hWnd) {
        return;
    }
    CRect r;
    control->GetWindowRect(&r);
    // The tip appears at the control's bottom-left corner in screen coordinates, and focus returns
    // to the control so the user can correct the value.
    m_ErrorTip.ShowTip(r.left, r.bottom, text, this, controlId);
    control->SetFocus();
    control->SendMessage(ui::EM_SETLIMITTEXT, kSpeedDigits, 0);
}

void CDlgUploadSpeedAdjust::OnLButtonDown(UINT, CPoint) {
    m_ErrorTip.HideIfClickInOwner();
    Default();
}

void CDlgUploadSpeedAdjust::OnNcLButtonDown(UINT, CPoint) {
    m_ErrorTip.HideIfClickInOwner();
    Default();
}

void CDlgUploadSpeedAdjust::OnParentNotify(UINT message, LPARAM) {
    // Default handling runs first; only left-button presses in a child hide the tip.
    Default();
    if (message == ui::WM_LBUTTONDOWN) {
        m_ErrorTip.HideIfClickInOwner();
    }
}

void CDlgUploadSpeedAdjust::OnDestroy() {
    // The tip's font is cleared before m_Font deletes the handle it was given.
    m_ErrorTip.SetTipFont(nullptr);
    if (m_ErrorTip.GetSafeHwnd()) {
        m_ErrorTip.DestroyWindow();
    }
    m_Font.DeleteObject();
    Default();
}
