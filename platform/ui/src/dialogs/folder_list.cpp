// The folder list of the common dialogs.
#include "folder_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

#include "../controls/control_common.h"
#include "platform/ui/automation.h"
#include "platform/ui/input.h"

namespace plat::ui::detail {

namespace {

// Per-window list state reached through ControlState; current is -1 until a click, key or
// FillFolderList reset decides otherwise.
struct ListState {
    std::vector<FolderEntry> entries;
    bool multi = false;
    int current = -1;
    int top = 0;  // first shown entry
};

constexpr int kRowPad = 4;

// Lowercases byte by byte; the unsigned char cast keeps bytes above 127 valid input for tolower.
std::string Lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// Matching ignores case. "*" and "*.*" match everything, "*suffix" matches by the name's ending
// (so "*.TXT" matches "notes.txt"), and any other pattern must equal the whole name.
bool Matches(const std::string& name, const std::vector<std::string>& patterns) {
    const std::string lower = Lower(name);
    for (const std::string& raw : patterns) {
        const std::string p = Lower(raw);
        if (p == "*" || p == "*.*") {
            return true;
        }
        if (p.size() > 1 && p[0] == '*') {
            const std::string tail = p.substr(1);
            if (lower.size() >= tail.size() &&
                lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0) {
                return true;
            }
        } else if (p == lower) {
            return true;
        }
    }
    return false;
}

int RowHeight(Hwnd hwnd) {
    return ControlLineHeight(hwnd) + kRowPad;
}

// Maps a client y to an entry index: with 16-pixel rows and top 3, y = 40 gives row 5. Positions
// past the last entry give -1.
int RowAt(Hwnd hwnd, const ListState& s, int y) {
    const int row = y / RowHeight(hwnd) + s.top;
    return row >= 0 && row < static_cast<int>(s.entries.size()) ? row : -1;
}

void Paint(Hwnd hwnd, const ListState& s) {
    PaintStruct ps;
    Dc dc = BeginPaint(hwnd, &ps);
    PrepareControlDc(hwnd, dc, WM_CTLCOLORLISTBOX, kWindowColor);
    Rect client;
    GetClientRect(hwnd, &client);
    const int h = RowHeight(hwnd);
    for (int i = s.top; i < static_cast<int>(s.entries.size()); ++i) {
        const int y = (i - s.top) * h;
        // Rows are drawn from top and stop once a row would begin below the client area.
        if (y > client.bottom) {
            break;
        }
        const FolderEntry& e = s.entries[static_cast<size_t>(i)];
        const Rect row{0, y, client.right, y + h};
        // Selected rows get a fill and the current row a frame; a row can have both.
        if (e.selected) {
            FillRect(dc, row, Brush{Rgb(204, 228, 247)});
        }
        if (i == s.current) {
            FrameRect(dc, row, Brush{kHighlightColor});
        }
        // A folder mark: a small filled tab; files a plain outline.
        const Rect mark{4, y + h / 2 - 5, 16, y + h / 2 + 5};
        if (e.folder) {
            FillRect(dc, mark, Brush{Rgb(230, 180, 60)});
        } else {
            FrameRect(dc, mark, Brush{kShadowColor});
        }
        Rect text{22, y, client.right - 2, y + h};
        DrawText(dc, e.name, &text,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    EndPaint(hwnd, ps, dc);
}

void Select(Hwnd hwnd, ListState& s, int row, bool toggle) {
    if (row < 0) {
        return;
    }
    // Without multiple selection, or without the toggle, a click selects exactly one row. In multi
    // mode a toggle flips that row and keeps the others.
    if (!(s.multi && toggle)) {
        for (FolderEntry& e : s.entries) {
            e.selected = false;
        }
        s.entries[static_cast<size_t>(row)].selected = true;
    } else {
        s.entries[static_cast<size_t>(row)].selected =
            !s.entries[static_cast<size_t>(row)].selected;
    }
    s.current = row;
    InvalidateRect(hwnd, nullptr, false);
    // The parent is told on every call, even when the selection did not change.
    NotifyParent(hwnd, LBN_SELCHANGE);
}

// Scrolls so that current lies within the rows that fit: with 5 rows, top 0 and current 6, top
// becomes 2.
void EnsureVisible(Hwnd hwnd, ListState& s) {
    Rect client;
    GetClientRect(hwnd, &client);
    const int rows = std::max(1, client.Height() / RowHeight(hwnd));
    if (s.current < s.top) {
        s.top = std::max(0, s.current);
    } else if (s.current >= s.top + rows) {
        s.top = s.current - rows + 1;
    }
}

LResult ListProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    LResult answer = 0;
    // ControlStateFor manages the state's lifetime messages; a null state means the message has
    // already been answered.
    auto* s = ControlStateFor<ListState>(hwnd, message, wParam, lParam, &answer);
    if (s == nullptr) {
        return answer;
    }
    switch (message) {
        case WM_PAINT:
            Paint(hwnd, *s);
            return 0;
        case WM_ERASEBKGND:
            // Returning 1 reports the background as erased, leaving all drawing to WM_PAINT.
            return 1;
        case WM_GETDLGCODE:
            // Asks the dialog to pass arrow keys to the list rather than use them to move focus.
            return DLGC_WANTARROWS;
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            // Ctrl+click toggles in multi mode; a click below the last entry selects nothing.
            Select(hwnd, *s, RowAt(hwnd, *s, YFromLParam(lParam)), (wParam & MK_CONTROL) != 0);
            return 0;
        case WM_LBUTTONDBLCLK: {
            const int row = RowAt(hwnd, *s, YFromLParam(lParam));
            if (row >= 0) {
                // Selecting first sends LBN_SELCHANGE ahead of LBN_DBLCLK, so the parent sees the
                // clicked row as current.
                Select(hwnd, *s, row, false);
                NotifyParent(hwnd, LBN_DBLCLK);
            }
            return 0;
        }
        case WM_KEYDOWN: {
            const int count = static_cast<int>(s->entries.size());
            if (count == 0) {
                return 0;
            }
            if (wParam == VK_UP || wParam == VK_DOWN) {
                // With no current row (-1), both Up and Down land on row 0; moves stop at the
                // first and last rows.
                const int next = std::clamp(s->current + (wParam == VK_UP ? -1 : 1), 0, count - 1);
                Select(hwnd, *s, next, false);
                EnsureVisible(hwnd, *s);
            }
            return 0;
        }
        case WM_MOUSEWHEEL: {
            // Each full wheel notch scrolls three rows, and a positive delta scrolls up. A delta
            // smaller than WHEEL_DELTA truncates to no move, and top stays between 0 and the last
            // entry.
            const int notches = static_cast<int16_t>(HiWord(wParam)) / WHEEL_DELTA;
            s->top = std::clamp(s->top - notches * 3, 0,
                                std::max(0, static_cast<int>(s->entries.size()) - 1));
            InvalidateRect(hwnd, nullptr, false);
            return 0;
        }
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void RegisterFolderListClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WindowClassOptions options;
        options.name = kFolderListClass;
        options.procedure = ListProc;
        // CS_DBLCLKS makes double clicks arrive as WM_LBUTTONDBLCLK, which ListProc turns into
        // LBN_DBLCLK; call_once limits registration to one per process.
        options.style = CS_DBLCLKS;
        RegisterClass(options);
    });
}

// Adds '/' only when needed: "/" and "a" give "/a", "/home" and "a" give "/home/a", and an empty
// folder gives the bare name.
std::string JoinNative(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

// A path with no relative part, such as "/", is its own parent, which FillFolderList uses to leave
// out "..". "/home/u" gives "/home", and a single relative name, whose parent is empty, gives "/".
std::string ParentNative(const std::string& folder) {
    std::filesystem::path p(folder);
    if (!p.has_relative_path()) {
        return folder;
    }
    std::string parent = p.lexically_normal().parent_path().string();
    return parent.empty() ? "/" : parent;
}

bool FillFolderList(Hwnd list, const std::string& nativeFolder,
                    const std::vector<std::string>& patterns, bool multiSelect) {
    auto* s = ControlState<ListState>(list);
    if (s == nullptr) {
        return false;
    }
    std::error_code ec;
    std::vector<FolderEntry> folders;
    std::vector<FolderEntry> files;
    // An unreadable folder fails before the old entries are cleared, so the list keeps what it
    // showed.
    std::filesystem::directory_iterator it(nativeFolder, ec);
    if (ec) {
        return false;
    }
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.') {
            continue;  // hidden, as the file manager hides them
        }
        std::error_code typeError;
        // An entry whose type cannot be read counts as a file, listed only when a pattern matches
        // it.
        if (entry.is_directory(typeError)) {
            folders.push_back(FolderEntry{name, true, false});
        } else if (!patterns.empty() && Matches(name, patterns)) {
            files.push_back(FolderEntry{name, false, false});
        }
    }
    auto byName = [](const FolderEntry& a, const FolderEntry& b) {
        return Lower(a.name) < Lower(b.name);
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    // The final order is "..", then folders, then files, each group sorted ignoring case; current
    // and scroll position start over.
    s->entries.clear();
    if (ParentNative(nativeFolder) != nativeFolder) {
        s->entries.push_back(FolderEntry{"..", true, false});
    }
    s->entries.insert(s->entries.end(), folders.begin(), folders.end());
    s->entries.insert(s->entries.end(), files.begin(), files.end());
    s->multi = multiSelect;
    s->current = -1;
    s->top = 0;
    std::vector<std::string> texts;
    for (const FolderEntry& e : s->entries) {
        texts.push_back(e.name);
    }
    SetAutomationTexts(list, texts);
    InvalidateRect(list, nullptr, false);
    return true;
}

std::vector<FolderEntry> FolderListEntries(Hwnd list) {
    auto* s = ControlState<ListState>(list);
    // Returns a copy, so changing it does not change the list.
    return s == nullptr ? std::vector<FolderEntry>{} : s->entries;
}

int FolderListCurrent(Hwnd list) {
    auto* s = ControlState<ListState>(list);
    return s == nullptr ? -1 : s->current;
}

bool SelectFolderEntry(Hwnd list, const std::string& name, bool add) {
    auto* s = ControlState<ListState>(list);
    if (s == nullptr) {
        return false;
    }
    for (size_t i = 0; i < s->entries.size(); ++i) {
        // The first entry with exactly this name is selected; with add set in a multi-select list,
        // it is toggled instead.
        if (s->entries[i].name == name) {
            Select(list, *s, static_cast<int>(i), add);
            return true;
        }
    }
    return false;
}

}  // namespace plat::ui::detail
