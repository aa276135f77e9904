// `CFileDialog`: the open/save file dialog (platform/ui/file_dialog.h) with
// a "name|patterns|name|patterns||" filter, multi-select, and the chosen
// paths read back with GetStartPosition / GetNextPathName. The folder
// browser is the window system's SHBrowseForFolder.
#pragma once

#include <vector>

#include "platform/framework/fw_string.h"
#include "platform/framework/fw_window.h"
#include "platform/ui/file_dialog.h"

namespace plat::fw {

using POSITION = void*;

class CFileDialog : public CObject {
public:
    CFileDialog(BOOL openFileDialog, LPCWSTR defaultExt = nullptr, LPCWSTR fileName = nullptr,
                DWORD flags = ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT,
                LPCWSTR filter = nullptr, CWnd* parent = nullptr, DWORD size = 0,
                BOOL vistaStyle = TRUE);

    // IDOK or IDCANCEL (also for names that do not fit the buffer).
    virtual INT_PTR DoModal();
    CString GetPathName() const;
    CString GetFileName() const;
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    ui::OpenFileName m_ofn;

    // The names buffer (260 units unless the caller gives more through
    // m_ofn.file / m_ofn.maxFile).
    std::vector<char16_t> m_fileBuffer;

private:
    BOOL open_;
    WString filter_;  // the "|" filter turned into the zero-separated form
    WString title_;
    CWnd* parent_;
    std::vector<WString> paths_;
};

}  // namespace plat::fw
