/*
 * Fills the property dialogs' labels when they open. A local file shows its name, size, duration
 * and location; a category shows three prepared strings; a music file shows its name, size and
 * artist; an online download shows its name, size, completion, duration, bitrate and location.
 * Missing values appear as 未知 ("unknown"). The locate button of the local and online dialogs opens
 * the system file browser only when the file can be found on disk.
 */
#include "mlc/property_dialogs.h"

#include <cstdio>

#include "category_rules.h"
#include "mls/widgets/file_size.h"
#include "platform/file_browser.h"

using plat::fw::CDialog;
using plat::fw::CString;

namespace {

constexpr int kLocateButton = 211;

// The result points into `text`, so it lives only as long as that string does.
const char16_t* OrUnknown(const plat::WString& text) {
    return text.empty() ? u"未知" : text.c_str();
}

void SetLabel(CDialog& dialog, int id, const plat::WString& text) {
    dialog.SetDlgItemText(id, text.c_str());
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgPropertyLocalMedia, CDialog)
ON_BN_CLICKED(kLocateButton, &CDlgPropertyLocalMedia::OnLocateFile)
END_MESSAGE_MAP()

BOOL CDlgPropertyLocalMedia::OnInitDialog() {
    CDialog::OnInitDialog();
    const tagLocalMedia* media = m_pLocalMedia;
    // Without a record, the labels keep the dialog template's text.
    if (media != nullptr) {
        SetLabel(*this, 212, u"文件名：" + media->name);
        // A size of zero is treated as unknown rather than formatted.
        SetLabel(*this, 213,
                 media->fileSize != 0
                     ? u"文件大小：" + plat::WString(FormatFileSize(media->fileSize).GetString())
                     : plat::WString(u"文件大小：未知"));
        SetLabel(*this, 214, plat::WString(u"时长：") + OrUnknown(media->duration));
        SetLabel(*this, 215, u"文件保存位置：" + media->path);
    }
    return TRUE;
}

void CDlgPropertyLocalMedia::OnLocateFile() {
    // The stored path is checked for existence first, so a moved or deleted file opens no browser
    // window.
    if (m_pLocalMedia != nullptr && mlc_local::PathExists(m_pLocalMedia->path)) {
        plat::ShowFileInBrowser(m_pLocalMedia->path, plat::ShowCommand::Show);
    }
}

BOOL CDlgPropertyLocalMediaGenera::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(216, m_strName);
    SetDlgItemText(217, m_strSize);
    SetDlgItemText(218, m_strContents);
    return TRUE;
}

BOOL CDlgPropertyMusicFile::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(219, m_strFileName);
    // An empty size or artist shows as unknown, while the file name is shown as given, even when
    // empty.
    SetDlgItemText(220, m_strFileSize.IsEmpty() ? u"未知" : m_strFileSize.GetString());
    SetDlgItemText(221, m_strArtist.IsEmpty() ? u"未知" : m_strArtist.GetString());
    return TRUE;
}

BEGIN_MESSAGE_MAP(CDlgPropertyOnlineFile, CDialog)
ON_BN_CLICKED(kLocateButton, &CDlgPropertyOnlineFile::OnLocateFile)
END_MESSAGE_MAP()

BOOL CDlgPropertyOnlineFile::OnInitDialog() {
    CDialog::OnInitDialog();
    const tagChannelDownload* download = m_pDownload;
    if (download == nullptr) {
        return TRUE;
    }
    SetLabel(*this, 212, u"频道名：" + download->name);
    // Only a positive size is formatted; zero or a negative size shows as unknown.
    SetLabel(*this, 213,
             download->fileSize > 0
                 ? u"文件大小：" + plat::WString(FormatFileSize(download->fileSize).GetString())
                 : plat::WString(u"文件大小：未知"));
    char percent[64];
    // The percent is shown with two decimals, so 37.5 becomes "37.50%", and the ASCII text is
    // converted to UTF-16 before it joins the label.
    std::snprintf(percent, sizeof percent, "%.2f%%", static_cast<double>(download->percent));
    SetLabel(*this, 214, u"完成度：" + plat::Utf8ToUtf16(percent));
    SetLabel(*this, 216, plat::WString(u"时长：") + OrUnknown(download->duration));
    SetLabel(*this, 217,
             download->bitrate.empty() ? plat::WString(u"码率：未知")
                                       : u"码率：" + download->bitrate + u"Kbps");
    SetLabel(*this, 215, u"文件保存位置：" + download->fullPath);
    return TRUE;
}

void CDlgPropertyOnlineFile::OnLocateFile() {
    // Without a tree or a download record the button does nothing.
    if (m_pTree == nullptr || m_pDownload == nullptr) {
        return;
    }
    // ResolveExistingFile's result is used only when it is non-empty; an empty string means no
    // browser window is opened.
    const plat::WString file = mlc_local::ResolveExistingFile(m_pDownload->fullPath);
    if (!file.empty()) {
        plat::ShowFileInBrowser(file, plat::ShowCommand::Show);
    }
}
