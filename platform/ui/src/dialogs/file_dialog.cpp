// The open/save file dialog and the folder browser over the dialog manager.
#include "platform/ui/file_dialog.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "../controls/control_common.h"
#include "dialog_state.h"
#include "folder_list.h"
#include "platform/paths.h"
#include "platform/text_cut.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hook.h"

namespace plat::ui {

using namespace detail;

namespace {

constexpr int kFilterLabel = 1089;
constexpr int kTitleLabel = 1092;

// Per-thread error code for CommDlgExtendedError: FileDialog clears it on every call and sets it
// only when the chosen names do not fit the caller's buffer.
thread_local uint32_t t_lastError = 0;

// State shared between FileDialog or SHBrowseForFolder and the dialog procedure. It lives on the
// caller's stack and is reached through the "VxtFileDialog" window property while the dialog
// exists. In browser mode ofn stays null, so code that reads ofn tests browser first.
struct FileDialogState {
    OpenFileName* ofn = nullptr;
    bool save = false;
    bool browser = false;
    std::string folder;  // native
    std::vector<std::string> patterns;
    std::string filterName;
    std::vector<std::string> chosen;  // native paths
};

// Null until WM_INITDIALOG has stored the property, and again after RunFileDialog removes it.
FileDialogState* StateOf(Hwnd dialog) {
    return reinterpret_cast<FileDialogState*>(GetProp(dialog, "VxtFileDialog"));
}

// The filter's (name, patterns) pairs.
std::vector<std::pair<std::string, std::string>> ParseFilter(const char16_t* filter) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (filter == nullptr) {
        return pairs;
    }
    const char16_t* p = filter;
    // Bounded walk: a filter never runs longer than this.
    for (int guard = 0; *p != 0 && guard < 1024; ++guard) {
        // The filter is a run of NUL-terminated strings that alternate name and patterns and ends
        // with an empty string, so u"Text\0*.txt\0All\0*.*\0\0" yields two pairs.
        const WString name(p);
        p += name.size() + 1;
        const WString patterns(p);
        // An empty patterns string is the terminator, so p is not moved past it. The pair is still
        // kept, with empty patterns, and the walk stops.
        p += patterns.size() + (patterns.empty() ? 0 : 1);
        pairs.emplace_back(Utf16ToUtf8(name), Utf16ToUtf8(patterns));
        if (patterns.empty()) {
            break;
        }
    }
    return pairs;
}

// Splits on ';' and drops leading blanks and empty pieces: "*.txt; *.md;" yields "*.txt" and
// "*.md".
std::vector<std::string> SplitPatterns(const std::string& patterns) {
    std::vector<std::string> out;
    size_t start = 0;
    // "<=" lets the piece after the last ';' be examined; start then reaches size() + 1 and the
    // loop ends.
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) {
            end = patterns.size();
        }
        std::string p = patterns.substr(start, end - start);
        p.erase(0, p.find_first_not_of(' '));
        if (!p.empty()) {
            out.push_back(p);
        }
        start = end + 1;
    }
    return out;
}

// Names typed in the edit: "a" "b" (quoted, several) or one plain name.
std::vector<std::string> ParseNames(const std::string& text) {
    std::vector<std::string> names;
    // Without any quote, the whole text is one name, trimmed of blanks at both ends; all-blank
    // text yields no name.
    if (text.find('"') == std::string::npos) {
        std::string name = text;
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (!name.empty()) {
            names.push_back(name);
        }
        return names;
    }
    // In quoted mode, text outside the quotes is ignored and empty quotes are skipped, so `"a b" x
    // "c"` yields "a b" and "c".
    size_t i = 0;
    while ((i = text.find('"', i)) != std::string::npos) {
        const size_t end = text.find('"', i + 1);
        if (end == std::string::npos) {
            break;  // an unclosed quote ends the list
        }
        if (end > i + 1) {
            names.push_back(text.substr(i + 1, end - i - 1));
        }
        i = end + 1;
    }
    return names;
}

// Resolves a typed name to a native path. A Windows-form name (second character ':' or a leading
// backslash) goes through ToNativePath. A name starting with '/' is kept as it is. Anything else,
// including a Windows-form name that ToNativePath rejects, is joined to the current folder.
std::string NativeOf(const std::string& name, const std::string& folder) {
    if (name.size() >= 2 && (name[1] == ':' || name[0] == '\\')) {
        if (auto native = ToNativePath(name)) {
            return *native;
        }
    }
    if (!name.empty() && name[0] == '/') {
        return name;
    }
    return JoinNative(folder, name);
}

void ShowFolder(Hwnd dialog, FileDialogState& s, const std::string& folder) {
    std::error_code ec;
    // Normalising folds "." and ".." parts, so "/home/u/docs/../" becomes "/home/u/", then
    // "/home/u" once the trailing slash is cut. A lone "/" keeps its slash.
    const std::string normal = std::filesystem::path(folder).lexically_normal().string();
    const std::string clean =
        normal.size() > 1 && normal.back() == '/' ? normal.substr(0, normal.size() - 1) : normal;
    // A path that is not a directory, or cannot be checked, leaves both the folder and the list
    // unchanged.
    if (!std::filesystem::is_directory(clean, ec)) {
        return;
    }
    s.folder = clean;
    // The browser lists folders only (empty patterns). Multiple selection is allowed only in a
    // file dialog whose caller set OFN_ALLOWMULTISELECT.
    FillFolderList(GetDlgItem(dialog, kFileDialogList), s.folder,
                   s.browser ? std::vector<std::string>{} : s.patterns,
                   !s.browser && s.ofn != nullptr && (s.ofn->flags & OFN_ALLOWMULTISELECT) != 0);
    SetDlgItemText(dialog, kFileDialogFolder, ToWindowsPathUtf8(s.folder));
}

// OK: decide what the names mean. True when the dialog may end.
bool Accept(Hwnd dialog, FileDialogState& s) {
    if (s.browser) {
        const Hwnd list = GetDlgItem(dialog, kFileDialogList);
        const auto entries = FolderListEntries(list);
        const int current = FolderListCurrent(list);
        // The browser returns the shown folder itself, unless the current row is a selected
        // sub-folder other than "..": with folder "/home/u" and "docs" selected, the result is
        // "/home/u/docs".
        std::string chosen = s.folder;
        if (current >= 0 && entries[static_cast<size_t>(current)].selected &&
            entries[static_cast<size_t>(current)].name != "..") {
            chosen = JoinNative(s.folder, entries[static_cast<size_t>(current)].name);
        }
        s.chosen = {chosen};
        return true;
    }
    const std::vector<std::string> names = ParseNames(GetDlgItemText(dialog, kFileDialogName));
    if (names.empty()) {
        return false;
    }
    std::error_code ec;
    // A single name that is a directory opens that folder instead of accepting, and the edit is
    // cleared so the next OK reads a new name.
    if (names.size() == 1) {
        const std::string path = NativeOf(names[0], s.folder);
        if (std::filesystem::is_directory(path, ec)) {
            ShowFolder(dialog, s, path);  // a folder name opens the folder
            SetDlgItemText(dialog, kFileDialogName, "");
            return false;
        }
    }
    const bool multi = (s.ofn->flags & OFN_ALLOWMULTISELECT) != 0;
    // Several names without OFN_ALLOWMULTISELECT are refused without a message, and the dialog
    // stays open.
    if (names.size() > 1 && !multi) {
        return false;
    }
    std::vector<std::string> paths;
    for (const std::string& n : names) {
        const std::string path = NativeOf(n, s.folder);
        // In an open dialog with OFN_FILEMUSTEXIST, each name must be a regular file. The first
        // missing one shows a warning and returns before anything is stored, so s.chosen keeps its
        // earlier value.
        if (!s.save && (s.ofn->flags & OFN_FILEMUSTEXIST) != 0 &&
            !std::filesystem::is_regular_file(path, ec)) {
            MessageBoxOptions box;
            box.owner = dialog;
            box.caption = GetWindowText(dialog);
            box.text = n + "\nFile not found.";
            box.type = MB_OK | MB_ICONWARNING;
            MessageBox(box);
            return false;
        }
        paths.push_back(path);
    }
    // s.chosen is set only on success; FileDialog and SHBrowseForFolder read it after IDOK.
    s.chosen = std::move(paths);
    return true;
}

// Copies the list's selected files (folders skipped) into the name edit: one file as a plain name,
// several as quoted names, which is the form ParseNames reads back. If only folders are selected,
// the edit is left as it was.
void NameFromSelection(Hwnd dialog) {
    std::vector<std::string> files;
    for (const FolderEntry& e : FolderListEntries(GetDlgItem(dialog, kFileDialogList))) {
        if (e.selected && !e.folder) {
            files.push_back(e.name);
        }
    }
    if (files.empty()) {
        return;
    }
    std::string text;
    if (files.size() == 1) {
        text = files[0];
    } else {
        for (const std::string& f : files) {
            text += (text.empty() ? "\"" : " \"") + f + "\"";
        }
    }
    SetDlgItemText(dialog, kFileDialogName, text);
}

intptr_t FileDialogProc(Hwnd dialog, MessageId message, WParam wParam, LParam lParam) {
    // lParam carries the FileDialogState pointer from RunFileDialog. It is stored as a property so
    // later messages can find it, and then the start folder is listed.
    if (message == WM_INITDIALOG) {
        auto* s = reinterpret_cast<FileDialogState*>(lParam);
        SetProp(dialog, "VxtFileDialog", reinterpret_cast<uintptr_t>(s));
        ShowFolder(dialog, *s, s->folder);
        return 1;
    }
    FileDialogState* s = StateOf(dialog);
    // Messages that arrive before WM_INITDIALOG, and anything other than WM_COMMAND, get the
    // default answer.
    if (s == nullptr || message != WM_COMMAND) {
        return 0;
    }
    const int id = LoWord(wParam);
    const uint16_t code = HiWord(wParam);
    if (id == kFileDialogList && code == LBN_SELCHANGE && !s->browser) {
        NameFromSelection(dialog);
        return 1;
    }
    // The list sends LBN_SELCHANGE before LBN_DBLCLK, so by this point the edit already holds the
    // double-clicked file's name, and Accept reads it from there.
    if (id == kFileDialogList && code == LBN_DBLCLK) {
        const Hwnd list = GetDlgItem(dialog, kFileDialogList);
        const auto entries = FolderListEntries(list);
        const int current = FolderListCurrent(list);
        if (current < 0) {
            return 1;
        }
        const FolderEntry& e = entries[static_cast<size_t>(current)];
        if (e.folder) {
            // ".." moves to the parent; any other folder entry is entered.
            ShowFolder(dialog, *s,
                       e.name == ".." ? ParentNative(s->folder) : JoinNative(s->folder, e.name));
        } else if (Accept(dialog, *s)) {
            EndDialog(dialog, IDOK);
        }
        return 1;
    }
    if (id == IDOK) {
        if (Accept(dialog, *s)) {
            EndDialog(dialog, IDOK);
        }
        return 1;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return 1;
    }
    return 0;
}

// Builds one child control; every item is made a visible child whatever style is passed.
DialogItemTemplate Item(const char* cls, std::string text, uint32_t style, int x, int y, int cx,
                        int cy, int id) {
    DialogItemTemplate item;
    item.className = cls;
    item.text = std::move(text);
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = id;
    return item;
}

// Dialog-unit layout 280 wide. The browser drops the file name and type rows and gives the room to
// a 142-high list, with buttons at 180. The file dialog keeps a 130-high list, with buttons at
// 192.
DialogTemplate FileTemplate(const std::string& caption, const std::string& label, bool browser,
                            const std::string& filterName) {
    DialogTemplate t;
    t.caption = caption;
    t.cx = 280;
    t.cy = browser ? 200 : 210;
    t.items.push_back(Item(kStaticClass, label, SS_ENDELLIPSIS, 7, 6, 266, 9, kTitleLabel));
    t.items.push_back(Item(kStaticClass, "", SS_ENDELLIPSIS, 7, 18, 266, 9, kFileDialogFolder));
    t.items.push_back(Item(kFolderListClass, "", WS_BORDER | WS_TABSTOP, 7, 30, 266,
                           browser ? 142 : 130, kFileDialogList));
    if (!browser) {
        t.items.push_back(Item(kStaticClass, "File name:", 0, 7, 167, 50, 9, 1090));
        t.items.push_back(Item(kEditClass, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 60, 165,
                               213, 13, kFileDialogName));
        t.items.push_back(Item(kStaticClass, "Files of type:", 0, 7, 183, 50, 9, 1088));
        t.items.push_back(
            Item(kStaticClass, filterName, SS_ENDELLIPSIS, 60, 183, 213, 9, kFilterLabel));
    }
    const int buttons = browser ? 180 : 192;
    t.items.push_back(Item(kButtonClass, browser ? "OK" : "Open", BS_DEFPUSHBUTTON | WS_TABSTOP,
                           165, buttons, 50, 14, IDOK));
    t.items.push_back(
        Item(kButtonClass, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 223, buttons, 50, 14, IDCANCEL));
    return t;
}

// An empty or unconvertible initial directory falls back to the working directory. If that cannot
// be read, current_path yields an empty path and the result is an empty string.
std::string StartFolder(const char16_t* initialDir) {
    if (initialDir != nullptr && *initialDir != 0) {
        if (auto native = ToNativePathW(initialDir)) {
            return *native;
        }
    }
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

intptr_t RunFileDialog(FileDialogState& s, Hwnd owner, const DialogTemplate& t, ModalKind kind) {
    RegisterFolderListClass();
    const Hwnd dialog =
        CreateDialogIndirect(t, owner, FileDialogProc, reinterpret_cast<LParam>(&s));
    if (!dialog) {
        // -1 when the dialog cannot be created; callers treat anything other than IDOK as cancel.
        return -1;
    }
    // Focus starts in the list for the browser and in the name edit for file dialogs.
    SetFocus(GetDlgItem(dialog, s.browser ? kFileDialogList : kFileDialogName));
    const intptr_t result = RunModalDialogAs(dialog, kind);
    // After the property is removed, StateOf returns null, so messages handled during destruction
    // no longer reach the state.
    RemoveProp(dialog, "VxtFileDialog");
    DestroyWindow(dialog);
    return result;
}

// Writes the chosen names into the caller's buffer; false when they do not fit.
bool WriteResult(OpenFileName* ofn, const std::vector<std::string>& natives) {
    WString out;
    uint16_t offset = 0;
    // One file: the full Windows-form path and a NUL, plus a second NUL when multiselect is on.
    // fileOffset points just past the last separator, so "C:\d\a.txt" gives 5.
    if (natives.size() == 1) {
        const WString path = Utf8ToUtf16(ToWindowsPathUtf8(natives[0]));
        out = path;
        const size_t slash = path.find_last_of(u"\\/");
        offset = static_cast<uint16_t>(slash == WString::npos ? 0 : slash + 1);
        out.push_back(u'\0');
        if ((ofn->flags & OFN_ALLOWMULTISELECT) != 0) {
            out.push_back(u'\0');
        }
    } else {
        // Several files: the folder of the first file and a NUL, then each bare file name with its
        // NUL, then a closing NUL. fileOffset is where the first name starts, for example 5 for
        // folder "C:\d".
        const std::string folder = ParentNative(natives[0]);
        out = Utf8ToUtf16(ToWindowsPathUtf8(folder));
        out.push_back(u'\0');
        offset = static_cast<uint16_t>(out.size());
        for (const std::string& n : natives) {
            out += Utf8ToUtf16(std::filesystem::path(n).filename().string());
            out.push_back(u'\0');
        }
        out.push_back(u'\0');
    }
    // The size counts every terminator in UTF-16 units. When it is too long, nothing is written
    // and fileOffset is untouched.
    if (ofn->file == nullptr || out.size() > ofn->maxFile) {
        return false;
    }
    std::copy(out.begin(), out.end(), ofn->file);
    ofn->fileOffset = offset;
    return true;
}

bool FileDialog(OpenFileName* ofn, bool save) {
    t_lastError = 0;
    // A missing or zero-sized buffer fails at once, with no extended error set.
    if (ofn == nullptr || ofn->file == nullptr || ofn->maxFile == 0) {
        return false;
    }
    FileDialogState s;
    s.ofn = ofn;
    s.save = save;
    s.folder = StartFolder(ofn->initialDir);
    const auto pairs = ParseFilter(ofn->filter);
    // Picks the pair named by the 1-based filterIndex, treating 0 as 1 and clamping to the pairs
    // present: with three pairs, 5 picks the third. With no filter the index is 0 but no pair
    // exists, so every file shows through "*.*" and the type label stays empty.
    const size_t index = std::clamp<size_t>(ofn->filterIndex == 0 ? 1 : ofn->filterIndex, 1,
                                            std::max<size_t>(pairs.size(), 1)) -
                         1;
    if (index < pairs.size()) {
        s.filterName = pairs[index].first;
        s.patterns = SplitPatterns(pairs[index].second);
    } else {
        s.patterns = {"*.*"};
    }
    // The caption is the caller's title when one is given, else "Save As" or "Open".
    const std::string caption =
        ofn->title != nullptr ? Utf16ToUtf8(ofn->title) : (save ? "Save As" : "Open");
    const DialogTemplate t = FileTemplate(caption, "Look in:", false, s.filterName);
    if (RunFileDialog(s, ofn->owner, t, ModalKind::FileDialog) != IDOK) {
        return false;
    }
    if (!WriteResult(ofn, s.chosen)) {
        t_lastError = FNERR_BUFFERTOOSMALL;
        return false;  // a choice too long for the buffer counts as cancelled
    }
    return true;
}

// Item id lists: checked handles of folder paths (Windows form).
struct IdLists {
    std::mutex mutex;
    // Maps each live handle to the Windows-form path it stands for; an entry stays until
    // CoTaskMemFreeIdList erases it.
    std::map<ItemIdList, WString> live;
    // Handles start at 0x4000 and step by 4; they are not reused within the process.
    ItemIdList next = 0x4000;
};
IdLists& Lists() {
    // Allocated once and never destroyed, so the table stays usable during process exit.
    static auto* lists = new IdLists;
    return *lists;
}

// Path buffers given to SHGetPathFromIDList, and displayName, are taken to hold this many UTF-16
// units including the terminator.
constexpr size_t kMaxPath = 260;

}  // namespace

// Open and save share FileDialog; the save flag turns off the OFN_FILEMUSTEXIST check.
bool GetOpenFileName(OpenFileName* ofn) {
    return FileDialog(ofn, false);
}

bool GetSaveFileName(OpenFileName* ofn) {
    return FileDialog(ofn, true);
}

// Reports the result of the last FileDialog call on the calling thread only.
uint32_t CommDlgExtendedError() {
    return t_lastError;
}

ItemIdList SHBrowseForFolder(BrowseInfo* info) {
    if (info == nullptr) {
        return 0;
    }
    FileDialogState s;
    s.browser = true;
    std::string start = StartFolder(info->initialDir);
    // A root handle from an earlier browse overrides initialDir when it is still live and converts
    // to a native path; otherwise the start folder stands.
    if (info->root != 0) {
        std::lock_guard<std::mutex> lock(Lists().mutex);
        auto it = Lists().live.find(info->root);
        if (it != Lists().live.end()) {
            if (auto native = ToNativePathW(it->second)) {
                start = *native;
            }
        }
    }
    s.folder = start;
    const std::string title = info->title != nullptr ? Utf16ToUtf8(info->title) : std::string();
    const DialogTemplate t = FileTemplate("Browse For Folder", title, true, "");
    if (RunFileDialog(s, info->owner, t, ModalKind::FolderBrowser) != IDOK || s.chosen.empty()) {
        return 0;
    }
    const WString path = Utf8ToUtf16(ToWindowsPathUtf8(s.chosen[0]));
    // displayName receives only the last path part, cut by Utf16CutLength to fit kMaxPath - 1
    // units and then terminated.
    if (info->displayName != nullptr) {
        const WString name = Utf8ToUtf16(std::filesystem::path(s.chosen[0]).filename().string());
        const size_t n = Utf16CutLength(name, kMaxPath - 1);
        std::copy_n(name.data(), n, info->displayName);
        info->displayName[n] = u'\0';
    }
    std::lock_guard<std::mutex> lock(Lists().mutex);
    // Each successful browse returns a new handle, which the caller frees with
    // CoTaskMemFreeIdList.
    const ItemIdList handle = Lists().next;
    Lists().next += 4;
    Lists().live.emplace(handle, path);
    return handle;
}

bool SHGetPathFromIDList(ItemIdList list, char16_t* path) {
    std::lock_guard<std::mutex> lock(Lists().mutex);
    auto it = Lists().live.find(list);
    if (it == Lists().live.end() || path == nullptr) {
        return false;
    }
    // A path that does not fit in kMaxPath units with its terminator fails and leaves an empty
    // string. An unknown handle or a null buffer fails without writing anything.
    if (it->second.size() + 1 > kMaxPath) {
        path[0] = u'\0';
        return false;
    }
    std::copy(it->second.begin(), it->second.end(), path);
    path[it->second.size()] = u'\0';
    return true;
}

// Unknown or already freed handles are ignored.
void CoTaskMemFreeIdList(ItemIdList list) {
    std::lock_guard<std::mutex> lock(Lists().mutex);
    Lists().live.erase(list);
}

}  // namespace plat::ui
