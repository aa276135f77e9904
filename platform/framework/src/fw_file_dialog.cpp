// CFileDialog over the window system's file dialog.
#include "platform/framework/fw_file_dialog.h"

#include <algorithm>

namespace plat::fw {

namespace {
// Size in characters of the file-name buffer handed to the dialog, terminator included.
constexpr size_t kDefaultBuffer = 260;
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR, LPCWSTR fileName, DWORD flags,
                         LPCWSTR filter, CWnd* parent, DWORD, BOOL)
    : m_fileBuffer(kDefaultBuffer, u'\0'), open_(openFileDialog), parent_(parent) {
    // The dialog takes NUL-separated strings ended by an extra NUL, so "Text|*.txt|" becomes
    // "Text", "*.txt" and an empty string. filter_ must outlive m_ofn, which points into it.
    if (filter != nullptr) {
        filter_ = filter;
        std::replace(filter_.begin(), filter_.end(), u'|', u'\0');
        filter_.push_back(u'\0');
    }
    if (fileName != nullptr) {
        const WString name(fileName);
        // At most 259 characters are copied, so the buffer's last character stays NUL.
        std::copy_n(name.data(), std::min(name.size(), kDefaultBuffer - 1), m_fileBuffer.data());
    }
    m_ofn.flags = flags | ui::OFN_EXPLORER;
    m_ofn.filter = filter_.empty() ? nullptr : filter_.c_str();
    m_ofn.file = m_fileBuffer.data();
    m_ofn.maxFile = static_cast<uint32_t>(m_fileBuffer.size());
}

INT_PTR CFileDialog::DoModal() {
    paths_.clear();
    // An owner already set in m_ofn before DoModal takes precedence over the parent.
    if (!m_ofn.owner && parent_ != nullptr) {
        m_ofn.owner = parent_->GetSafeHwnd();
    }
    const bool chosen = open_ ? ui::GetOpenFileName(&m_ofn) : ui::GetSaveFileName(&m_ofn);
    if (!chosen) {
        return ui::IDCANCEL;
    }
    // The buffer holds one path, or a folder and names.
    const char16_t* p = m_ofn.file;
    const char16_t* end = m_ofn.file + m_ofn.maxFile;
    std::vector<WString> parts;
    // Splitting stops at the first empty string. "C:\dir", "a.txt", "b.txt" followed by an empty
    // string yield three parts, which become C:\dir\a.txt and C:\dir\b.txt, while a lone part is
    // taken as the full path.
    while (p < end && *p != 0) {
        const char16_t* stop = std::find(p, end, u'\0');
        parts.emplace_back(p, stop);
        p = stop + 1;
    }
    if (parts.size() == 1) {
        paths_.push_back(parts[0]);
    } else if (parts.size() > 1) {
        WString folder = parts[0];
        if (!folder.empty() && folder.back() != u'\\') {
            folder.push_back(u'\\');
        }
        for (size_t i = 1; i < parts.size(); ++i) {
            paths_.push_back(folder + parts[i]);
        }
    }
    return ui::IDOK;
}

CString CFileDialog::GetPathName() const {
    return paths_.empty() ? CString() : CString(paths_.front().c_str());
}

CString CFileDialog::GetFileName() const {
    if (paths_.empty()) {
        return CString();
    }
    const WString& path = paths_.front();
    // Either kind of slash ends the folder; a path with neither is returned whole.
    const size_t slash = path.find_last_of(u"\\/");
    return CString(path.substr(slash == WString::npos ? 0 : slash + 1).c_str());
}

POSITION CFileDialog::GetStartPosition() const {
    // Positions are 1-based indexes carried in the pointer.
    return paths_.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t{1});
}

// Returns the path at the 1-based index carried in pos and advances pos. pos is set to null after
// the last path or when the index is out of range.
CString CFileDialog::GetNextPathName(POSITION& pos) const {
    const auto index = reinterpret_cast<uintptr_t>(pos);
    if (index == 0 || index > paths_.size()) {
        pos = nullptr;
        return CString();
    }
    CString path(paths_[index - 1].c_str());
    pos = index < paths_.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return path;
}

}  // namespace plat::fw
