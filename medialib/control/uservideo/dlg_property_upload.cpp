/*
 * Property dialogs for an upload item, one for finished uploads and one for uploads in progress,
 * built on a shared base. Each subclass fills its static labels in OnInitDialog and answers
 * GetShown with title, path, tags and description. The base paints the title, the path and the
 * word-wrapped tags itself. When painted tags grow past the label's original rectangle, Relayout
 * pushes the controls below them down and resizes the window to fit. The locate button shows the
 * file in the shell's file browser.
 */
#include "mlc/uservideo/dlg_property_upload.h"

#include <cstdio>

#include "platform/codepage.h"
#include "platform/file_browser.h"
#include "platform/shell_execute.h"
#include "platform/ui/dialog.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

constexpr int kRightMargin = 25;

std::u16string Ascii(const char* text) {
    return plat::Utf8ToUtf16(text);
}

}  // namespace

std::u16string FormatMegabytes(const char16_t* label, int64_t bytes) {
    char number[64];
    // Divides by 2^20: 1572864 bytes prints as 1.5M after the label.
    std::snprintf(number, sizeof(number), "%1.1fM", static_cast<double>(bytes) / 1048576.0);
    return label + Ascii(number);
}

std::u16string FormatUploadProgress(int64_t uploaded, int64_t fileSize) {
    // A zero file size shows 0.00% instead of dividing by zero; 25 of 200 bytes gives 12.50%.
    const double percent =
        fileSize == 0 ? 0.0 : static_cast<double>(uploaded) / static_cast<double>(fileSize) * 100.0;
    char number[64];
    std::snprintf(number, sizeof(number), "%1.2f%%", percent);
    return u"上传进度：" + Ascii(number);
}

std::u16string FormatUploadTime(int64_t timestamp) {
    const CTime time(timestamp);
    char text[64];
    std::snprintf(text, sizeof(text), "%d-%02d-%02d %02d:%02d", time.GetYear(), time.GetMonth(),
                  time.GetDay(), time.GetHour(), time.GetMinute());
    return u"上传时间：" + Ascii(text);
}

BEGIN_MESSAGE_MAP(CDlgUploadPropertyBase, CDialog)
ON_WM_PAINT()
ON_BN_CLICKED(kIdPropLocateFile, &CDlgUploadPropertyBase::OnLocateFile)
END_MESSAGE_MAP()

CDlgUploadPropertyBase::CDlgUploadPropertyBase(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent) {}

CRect CDlgUploadPropertyBase::ChildRect(int id) const {
    // An empty rectangle stands for a missing control; the result is in this dialog's client
    // coordinates.
    CRect r(0, 0, 0, 0);
    if (CWnd* child = GetDlgItem(id)) {
        child->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

void CDlgUploadPropertyBase::InitTagsAndDescription() {
    // Records the tags label's template rectangle as the baseline that OnPaint compares its drawn
    // area with.
    m_rcTags = ChildRect(kIdPropTags);
    SetDlgItemText(kIdPropDescription, GetShown().description.c_str());
}

void CDlgUploadPropertyBase::OnPaint() {
    CPaintDC dc(this);
    // The font and background mode changed below are undone by RestoreDC before any relayout.
    const int saved = dc.SaveDC();
    dc.SetBkMode(ui::TRANSPARENT);
    CRect client;
    GetClientRect(&client);
    if (CWnd* titleLabel = GetDlgItem(kIdPropTitle)) {
        dc.SelectObject(titleLabel->GetFont());
    }
    const Shown shown = GetShown();

    CRect title = ChildRect(kIdPropTitle);
    // Title and path stretch to 25 pixels short of the client's right edge and are clipped with
    // ellipses.
    title.right = client.Width() - kRightMargin;
    const std::u16string titleText = u"视频名称：" + shown.title;
    dc.DrawText(titleText.c_str(), -1, &title, ui::DT_END_ELLIPSIS | ui::DT_VCENTER);

    CRect path = ChildRect(kIdPropPath);
    path.right = client.Width() - kRightMargin;
    dc.DrawText(shown.filePath.c_str(), -1, &path, ui::DT_PATH_ELLIPSIS | ui::DT_VCENTER);

    CRect area = m_rcTags;
    bool wrapped = false;
    const std::u16string tags = JoinUploadTags(shown.tags);
    CWnd* tagsLabel = GetDlgItem(kIdPropTags);
    if (!tags.empty() && tagsLabel != nullptr) {
        CRect labelClient;
        tagsLabel->GetClientRect(&labelClient);
        const auto measure = [&dc](std::u16string_view text) {
            const std::u16string line(text);
            CRect r(0, 0, 0, 0);
            dc.DrawText(line.c_str(), -1, &r, ui::DT_CALCRECT | ui::DT_SINGLELINE);
            return TextExtent{r.Width(), r.Height()};
        };
        std::vector<WrappedLine> lines;
        // Lines stack one pixel apart from the label's top; if wrapping fails, the tags are not
        // drawn in this paint.
        if (WrapTextToWidth(tags, labelClient.Width(), measure, &lines)) {
            const CRect label = ChildRect(kIdPropTags);
            area = label;
            int top = label.top;
            for (const WrappedLine& line : lines) {
                CRect r(label.left, top, label.left + label.Width(), top + line.height);
                dc.DrawText(line.text.c_str(), -1, &r, ui::DT_SINGLELINE | ui::DT_VCENTER);
                area.bottom = std::max(area.bottom, r.bottom);
                top = r.bottom + 1;
            }
            wrapped = true;
        }
    }
    dc.RestoreDC(saved);
    // Relayout moves controls and repaints; on the next paint the area equals m_rcTags, which
    // stops the cycle.
    if (wrapped && area != m_rcTags) {
        m_rcTags = area;
        Relayout();
    }
}

void CDlgUploadPropertyBase::Relayout() {
    CWnd* tags = GetDlgItem(kIdPropTags);
    // Does nothing before the window exists or before InitTagsAndDescription has stored a
    // non-empty rectangle.
    if (!m_hWnd || tags == nullptr || m_rcTags.IsRectEmpty()) {
        return;
    }
    const auto moveTop = [this](int id, int top) {
        if (CWnd* control = GetDlgItem(id)) {
            const CRect r = ChildRect(id);
            control->MoveWindow(r.left, top, r.Width(), r.Height());
        }
    };
    // Controls below the tags sit at fixed offsets from the tags' bottom edge.
    moveTop(kIdPropDescriptionLabel, m_rcTags.bottom + 11);
    moveTop(kIdPropDescription, m_rcTags.bottom + 7);
    moveTop(kIdPropLocateFile, m_rcTags.bottom + 121);
    moveTop(ui::IDOK, m_rcTags.bottom + 121);

    CRect client;
    GetClientRect(&client);
    // The client should end 20 pixels below the OK button; the window grows or shrinks by the
    // difference, and nothing moves when it already does.
    const int wanted =
        GetDlgItem(ui::IDOK) != nullptr ? ChildRect(ui::IDOK).bottom + 20 : client.bottom;
    if (wanted == client.bottom) {
        return;
    }
    CRect window;
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, window.Width(), window.Height() + wanted - client.bottom);
    for (int id : {kIdPropDescriptionLabel, kIdPropDescription, kIdPropLocateFile,
                   static_cast<int>(ui::IDOK)}) {
        if (CWnd* control = GetDlgItem(id)) {
            control->RedrawWindow();
        }
    }
}

void CDlgUploadPropertyBase::OnLabelSizeChanged(int controlId, int height) {
    if (controlId != kIdPropTags) {
        return;
    }
    // Height changes of one pixel or less are ignored: from 20, a height of 21 is skipped and a
    // height of 23 relays out.
    if (height - m_nTagsHeight > 1 || m_nTagsHeight - height > 1) {
        Relayout();
        m_nTagsHeight = height;
    }
}

void CDlgUploadPropertyBase::OnLocateFile() {
    const std::u16string path = GetShown().filePath;
    if (path.empty()) {
        return;
    }
    plat::ShowFileInBrowser(path);
}

CDlgPropertyUploadedItem::CDlgPropertyUploadedItem(CWnd* parent)
    : CDlgUploadPropertyBase(kIdDlgPropertyUploaded, parent) {}

CDlgUploadPropertyBase::Shown CDlgPropertyUploadedItem::GetShown() const {
    // Finished items show extraText1 in the tags slot and extraText2 as the description.
    return {m_Item.title, m_Item.filePath, m_Item.extraText1, m_Item.extraText2};
}

BOOL CDlgPropertyUploadedItem::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(kIdPropFileSize, FormatMegabytes(u"文件大小：", m_Item.fileSize).c_str());
    // Without a positive timestamp the time label keeps its template text.
    if (m_Item.timestamp > 0) {
        SetDlgItemText(kIdPropUploadTime, FormatUploadTime(m_Item.timestamp).c_str());
    }
    InitTagsAndDescription();
    return TRUE;
}

CDlgPropertyUploadingItem::CDlgPropertyUploadingItem(CWnd* parent)
    : CDlgUploadPropertyBase(kIdDlgPropertyUploading, parent) {}

CDlgUploadPropertyBase::Shown CDlgPropertyUploadingItem::GetShown() const {
    return {m_Item.title, m_Item.filePath, m_Item.tags, m_Item.description};
}

BOOL CDlgPropertyUploadingItem::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(kIdPropFileSize, FormatMegabytes(u"文件大小：", m_Item.fileSize).c_str());
    SetDlgItemText(kIdPropUploadedBytes, FormatMegabytes(u"已经上传：", m_Item.uploaded).c_str());
    SetDlgItemText(kIdPropProgress, FormatUploadProgress(m_Item.uploaded, m_Item.fileSize).c_str());
    InitTagsAndDescription();
    return TRUE;
}
