// The standard controls' shared parts and the registration of their classes.
#include "control_common.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/ui/input.h"

namespace plat::ui {

namespace detail {

// Takes the first font that resolves: the handle stored by WM_SETFONT in the window's font
// property (skipped when FontOf does not accept it), then the parent's dialog font, then the
// window's own dialog font when it is itself a dialog, and last a fixed "Sans" face with height
// -12.
LogFont ControlFont(Hwnd hwnd) {
    const auto given = reinterpret_cast<HFONT>(GetProp(hwnd, "VxtControlFont"));
    if (given != nullptr) {
        if (const auto font = FontOf(given)) {
            return *font;
        }
    }
    LogFont font;
    const Hwnd parent = GetParent(hwnd);
    if (parent && DialogFontOf(parent, &font)) {
        return font;
    }
    if (DialogFontOf(hwnd, &font)) {
        return font;
    }
    font.face = "Sans";
    font.height = -12;
    return font;
}

// Measures "Ag" on a memory DC in the control's font, so the height covers both a capital and a
// descender. The result is at least 1, so callers can divide by it, as the edit control does when
// it counts visible lines.
int ControlLineHeight(Hwnd hwnd) {
    Dc dc = CreateCompatibleDC(nullptr);
    dc.SelectFont(ControlFont(hwnd));
    Size size;
    GetTextExtentPoint(dc, "Ag", &size);
    return std::max(size.cy, 1);
}

// A zero handle in WM_SETFONT removes the property, so ControlFont falls back to the dialog font
// again. A nonzero lParam asks for a repaint. WM_GETFONT answers with whatever handle is stored,
// which is zero when none was set.
bool ControlFontMessage(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam,
                        LResult* result) {
    if (message == WM_SETFONT) {
        if (wParam != 0) {
            SetProp(hwnd, "VxtControlFont", wParam);
        } else {
            RemoveProp(hwnd, "VxtControlFont");
        }
        if (lParam != 0) {
            InvalidateRect(hwnd, nullptr, true);
        }
        *result = 0;
        return true;
    }
    if (message == WM_GETFONT) {
        *result = static_cast<LResult>(GetProp(hwnd, "VxtControlFont"));
        return true;
    }
    return false;
}

// The font and colours are set before the parent is asked, so the parent's WM_CTLCOLOR* handler
// can still change them on the same DC. The client rectangle is filled here, so callers draw on a
// cleared background.
void PrepareControlDc(Hwnd hwnd, Dc& dc, MessageId colorMessage, ColorRef fallback) {
    dc.SelectFont(ControlFont(hwnd));
    dc.SetTextColor(IsWindowEnabled(hwnd) ? kTextColor : kGrayTextColor);
    dc.SetBkColor(fallback);
    dc.SetBkMode(TRANSPARENT);
    const Hwnd parent = GetParent(hwnd);
    LResult answer = 0;
    if (parent) {
        // wParam carries the DC handle and lParam the control, which is the layout WM_CTLCOLOR*
        // handlers expect.
        answer = SendMessage(parent, colorMessage, reinterpret_cast<WParam>(HandleOf(dc)),
                             static_cast<LParam>(hwnd.value));
    }
    // This is set again after the parent answers, so the text stays transparent whatever mode the
    // parent's handler chose.
    dc.SetBkMode(TRANSPARENT);
    Rect client;
    GetClientRect(hwnd, &client);
    // The parent answers with a brush for the background (a stale or
    // foreign handle counts as none).
    const auto brush = answer != 0 ? BrushOf(reinterpret_cast<HBRUSH>(answer)) : std::nullopt;
    FillRect(dc, client, brush ? *brush : Brush{fallback});
}

void NotifyParent(Hwnd hwnd, uint16_t code) {
    const Hwnd parent = GetParent(hwnd);
    if (parent) {
        // The control id is cut to 16 bits for the low word, and the notification code goes in the
        // high word. A window without a parent sends nothing.
        SendMessage(parent, WM_COMMAND, MakeWParam(static_cast<uint16_t>(GetDlgCtrlID(hwnd)), code),
                    static_cast<LParam>(hwnd.value));
    }
}

LResult NotifyParent(Hwnd hwnd, NmHdr& header) {
    // The sender fields are filled in even when there is no parent. Callers therefore set only the
    // code and their own fields.
    header.hwndFrom = hwnd;
    header.idFrom = static_cast<uintptr_t>(GetDlgCtrlID(hwnd));
    const Hwnd parent = GetParent(hwnd);
    if (!parent) {
        return 0;
    }
    return SendMessage(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LParam>(&header));
}

uint32_t StyleOf(Hwnd hwnd) {
    return static_cast<uint32_t>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

std::vector<Hwnd> ChildrenInOrder(Hwnd parent) {
    std::vector<Hwnd> children;
    for (Hwnd c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        children.push_back(c);
    }
    std::reverse(children.begin(), children.end());  // newest is on top
    return children;
}

// The siblings of a radio button's group: from the previous WS_GROUP
// control (or the first child) up to the next one.
std::vector<Hwnd> GroupOf(Hwnd hwnd) {
    const std::vector<Hwnd> siblings = ChildrenInOrder(GetParent(hwnd));
    const auto self = std::find(siblings.begin(), siblings.end(), hwnd);
    // If the window is not among its parent's children, for example because it has no parent, its
    // group is just itself.
    if (self == siblings.end()) {
        return {hwnd};
    }
    auto first = self;
    // Walks back from the control itself, so a control with WS_GROUP starts its own group.
    // Example: with siblings A(group) B C D(group), GroupOf(C) walks back to A and forward up to
    // but not including D, giving A, B, C.
    while (first != siblings.begin() && (StyleOf(*first) & WS_GROUP) == 0) {
        --first;
    }
    auto last = self + 1;
    while (last != siblings.end() && (StyleOf(*last) & WS_GROUP) == 0) {
        ++last;
    }
    return std::vector<Hwnd>(first, last);
}

void FrameRectColor(Dc& dc, const Rect& r, ColorRef color) {
    FrameRect(dc, r, Brush{color});
}

}  // namespace detail

// Compares the name case-insensitively against the four built-in classes. A matching class is
// registered under the table's spelling on first request, and the function returns true. Unknown
// names return false.
bool EnsureStandardClass(std::string_view name) {
    struct Standard {
        const char* name;
        WindowProc procedure;
        uint32_t style;
    };
    static const Standard kClasses[] = {
        {kButtonClass, detail::ButtonProc, CS_DBLCLKS},
        {kEditClass, detail::EditProc, CS_DBLCLKS},
        {kStaticClass, detail::StaticProc, 0},
        {kHeaderClass, detail::HeaderProc, CS_DBLCLKS},
    };
    static std::mutex mutex;
    for (const Standard& c : kClasses) {
        // Checking the length first lets the character loop index both strings without reading
        // past the end of either.
        if (name.size() != std::string_view(c.name).size()) {
            continue;
        }
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) {
            same = std::tolower(static_cast<unsigned char>(name[i])) ==
                   std::tolower(static_cast<unsigned char>(c.name[i]));
        }
        if (!same) {
            continue;
        }
        // The lock turns the existence check and the registration into one step, so two threads
        // asking at once register a class only once.
        std::lock_guard<std::mutex> lock(mutex);
        if (!ClassExists(c.name)) {
            WindowClassOptions options;
            options.name = c.name;
            options.procedure = c.procedure;
            options.style = c.style;
            RegisterClass(options);
        }
        return true;
    }
    return false;
}

}  // namespace plat::ui
