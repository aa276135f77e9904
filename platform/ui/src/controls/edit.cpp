// "Edit": a single-line edit (auto horizontal scroll, digits only, wanting
// Return) and a multi-line one with word wrap and a vertical bar; read-only
// switch, limit, selection, a drawn caret, the ordinary editing keys and
// cut, copy and paste through the clipboard.
#include <algorithm>

#include "control_common.h"
#include "platform/codepage.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/input.h"
#include "platform/ui/scroll_bar.h"

namespace plat::ui::detail {

namespace {

// Per-window state that ControlStateFor attaches. anchor and caret are UTF-16 indices into text,
// and every path that sets them clamps them to 0..text.size().
struct EditState {
    WString text;
    size_t anchor = 0;  // selection: anchor .. caret
    size_t caret = 0;
    // Caps what typing, pasting and EM_REPLACESEL can produce. WM_SETTEXT does not apply it, so
    // the text can already be longer than the limit.
    uint32_t limit = kEditDefaultLimit;
    int scrollX = 0;    // single line: pixels scrolled left
    int firstLine = 0;  // multi-line: first visible line
    bool focused = false;
    bool selecting = false;
    // Made with WS_VSCROLL: the window system takes the style away while
    // the bar is not needed, so the wish is kept here.
    bool verticalBar = false;
};

// Pixels left between the client edge and the text on each side.
constexpr int kMargin = 2;

size_t SelStart(const EditState& s) {
    return std::min(s.anchor, s.caret);
}
size_t SelEnd(const EditState& s) {
    return std::max(s.anchor, s.caret);
}

bool IsMulti(Hwnd hwnd) {
    return (StyleOf(hwnd) & ES_MULTILINE) != 0;
}

Dc MeasureDc(Hwnd hwnd) {
    Dc dc = CreateCompatibleDC(nullptr);
    dc.SelectFont(ControlFont(hwnd));
    return dc;
}

// The width is measured after converting to UTF-8. An empty view returns 0 without creating a call
// to GetTextExtentPoint.
int TextWidth(const Dc& dc, WStringView text) {
    if (text.empty()) {
        return 0;
    }
    Size size;
    GetTextExtentPoint(dc, Utf16ToUtf8(text), &size);
    return size.cx;
}

// Lines of a multi-line edit: [start, end) ranges of the text, wrapped at
// word boundaries to the client width.
struct Line {
    size_t start;
    size_t end;
};
// A multi-line line grows one character at a time until one more would not fit. A line always
// takes at least one character, so a glyph wider than the client cannot stall the loop. Example:
// if "ab cd" fits only four characters, the scan stops at "ab c", then moves back to just after
// the space, giving "ab " and then "cd". Every result has at least one line, even for empty text.
std::vector<Line> LinesOf(Hwnd hwnd, const EditState& s) {
    std::vector<Line> lines;
    if (!IsMulti(hwnd)) {
        lines.push_back({0, s.text.size()});
        return lines;
    }
    Rect client;
    GetClientRect(hwnd, &client);
    const int width = std::max(1, client.Width() - 2 * kMargin);
    const Dc dc = MeasureDc(hwnd);
    size_t start = 0;
    // Using <= lets a trailing newline produce a final empty line. For "a\n" the lines are {0,1}
    // and {2,2}, so a caret placed after the newline has a line to sit on.
    while (start <= s.text.size()) {
        size_t hard = s.text.find(u'\n', start);
        if (hard == WString::npos) {
            hard = s.text.size();
        }
        size_t end = start;
        size_t lastSpace = WString::npos;
        while (end < hard) {
            if (TextWidth(dc, WStringView(s.text).substr(start, end - start + 1)) > width &&
                end > start) {
                break;
            }
            if (s.text[end] == u' ') {
                lastSpace = end;
            }
            ++end;
        }
        if (end < hard && lastSpace != WString::npos && lastSpace > start) {
            end = lastSpace + 1;
        }
        size_t shownEnd = end;
        // The '\r' of a CRLF stays in the text but is left out of the drawn range. The next line
        // still starts after the '\n'.
        if (shownEnd > start && s.text[shownEnd - 1] == u'\r') {
            --shownEnd;
        }
        lines.push_back({start, shownEnd});
        if (end >= hard) {
            if (hard == s.text.size()) {
                break;
            }
            start = hard + 1;
        } else {
            start = end;
        }
    }
    return lines;
}

size_t LineOfPosition(const std::vector<Line>& lines, size_t pos) {
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (pos < lines[i + 1].start) {
            return i;
        }
    }
    return lines.empty() ? 0 : lines.size() - 1;
}

// Runs only for multi-line edits created with WS_VSCROLL. The position is read back afterwards, so
// firstLine follows any clamping the scroll bar applied.
void UpdateBar(Hwnd hwnd, EditState& s) {
    if (!IsMulti(hwnd) || !s.verticalBar) {
        return;
    }
    Rect client;
    GetClientRect(hwnd, &client);
    const int line = ControlLineHeight(hwnd);
    ScrollInfo info;
    info.mask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.min = 0;
    info.max = static_cast<int>(LinesOf(hwnd, s).size()) - 1;
    info.page = static_cast<uint32_t>(std::max(1, client.Height() / line));
    info.pos = s.firstLine;
    SetScrollInfo(hwnd, SB_VERT, info, true);
    s.firstLine = GetScrollPos(hwnd, SB_VERT);
}

// Keeps the caret in view.
void ScrollToCaret(Hwnd hwnd, EditState& s) {
    Rect client;
    GetClientRect(hwnd, &client);
    if (IsMulti(hwnd)) {
        const auto lines = LinesOf(hwnd, s);
        const int line = ControlLineHeight(hwnd);
        const int visible = std::max(1, client.Height() / line);
        const int at = static_cast<int>(LineOfPosition(lines, s.caret));
        // Scrolls by whole lines, just far enough to bring the caret's line to the top or bottom
        // of the view.
        if (at < s.firstLine) {
            s.firstLine = at;
        } else if (at >= s.firstLine + visible) {
            s.firstLine = at - visible + 1;
        }
        UpdateBar(hwnd, s);
        return;
    }
    if ((StyleOf(hwnd) & ES_AUTOHSCROLL) == 0) {
        s.scrollX = 0;
        return;
    }
    const Dc dc = MeasureDc(hwnd);
    const int x = TextWidth(dc, WStringView(s.text).substr(0, s.caret));
    const int width = std::max(1, client.Width() - 2 * kMargin);
    // When the caret runs past either edge, the view jumps so the caret lands a third of the way
    // in from that edge. Example: width 300 and caret at x=400 give scrollX=200, which shows the
    // caret at 200. Moving left past the edge puts it at 100, and scrollX never goes below 0.
    if (x - s.scrollX > width) {
        s.scrollX = x - width + width / 3;
    } else if (x < s.scrollX) {
        s.scrollX = std::max(0, x - width / 3);
    }
}

// Scrolling happens before invalidation, so the repaint uses the new offset. The text is mirrored
// through DefWindowProc rather than SendMessage, because EditProc's own WM_SETTEXT would replace
// the text and reset the caret. EN_UPDATE is sent before EN_CHANGE.
void Changed(Hwnd hwnd, EditState& s, bool notify) {
    ScrollToCaret(hwnd, s);
    InvalidateRect(hwnd, nullptr, false);
    // The window's title mirrors the text, so automation and other
    // processes read it as they read any window's text.
    const std::string utf8 = Utf16ToUtf8(s.text);
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LParam>(utf8.c_str()));
    if (notify) {
        NotifyParent(hwnd, EN_UPDATE);
        NotifyParent(hwnd, EN_CHANGE);
    }
}

// Replaces the selection with `insert`, within the limit and the style's
// rules. Returns false when nothing could be inserted.
bool ReplaceSelection(Hwnd hwnd, EditState& s, WString insert, bool notify) {
    const uint32_t style = StyleOf(hwnd);
    if ((style & ES_NUMBER) != 0) {
        insert.erase(std::remove_if(insert.begin(), insert.end(),
                                    [](char16_t c) { return c < u'0' || c > u'9'; }),
                     insert.end());
    }
    if ((style & ES_MULTILINE) == 0) {
        insert.erase(std::remove_if(insert.begin(), insert.end(),
                                    [](char16_t c) { return c == u'\r' || c == u'\n'; }),
                     insert.end());
    }
    const size_t start = SelStart(s);
    const size_t end = SelEnd(s);
    // Room is measured against the text left after the selection is removed. Example: limit 10,
    // text 8 and selection 2 leave room for 4, so a 6-character paste keeps 4 and EN_MAXTEXT
    // follows. Text already over the limit leaves room 0.
    const size_t remaining = s.text.size() - (end - start);
    const size_t room = s.limit > remaining ? s.limit - remaining : 0;
    bool truncated = false;
    if (insert.size() > room) {
        insert.resize(room);
        truncated = true;
    }
    // An empty insert with a selection still deletes that selection. Delete, Backspace, cut and
    // clear all rely on this.
    if (insert.empty() && start == end) {
        if (truncated) {
            NotifyParent(hwnd, EN_MAXTEXT);
        }
        return false;
    }
    s.text.replace(start, end - start, insert);
    // The caret lands after the inserted text, and the selection collapses there.
    s.caret = s.anchor = start + insert.size();
    Changed(hwnd, s, notify);
    if (truncated) {
        NotifyParent(hwnd, EN_MAXTEXT);
    }
    return true;
}

void CopySelection(Hwnd hwnd, const EditState& s) {
    // Nothing is copied from an empty selection or from a password edit.
    if (SelStart(s) == SelEnd(s) || (StyleOf(hwnd) & ES_PASSWORD) != 0) {
        return;
    }
    SetClipboardText(hwnd, WStringView(s.text).substr(SelStart(s), SelEnd(s) - SelStart(s)));
}

// The row comes from y offset by firstLine and clamped to the last line; a single-line edit uses x
// plus scrollX. The scan returns the character boundary nearest x. Example: prefix widths 0, 7, 14
// and x=9 stop at the boundary with width 14; since 9-7 < 14-9, the result is 1. A point past the
// line's end yields l.end.
size_t PositionAt(Hwnd hwnd, const EditState& s, Point p) {
    const Dc dc = MeasureDc(hwnd);
    const auto lines = LinesOf(hwnd, s);
    size_t lineIndex = 0;
    int x = p.x - kMargin;
    if (IsMulti(hwnd)) {
        const int line = ControlLineHeight(hwnd);
        const int row = std::max(0, (p.y - kMargin) / line + s.firstLine);
        lineIndex = std::min<size_t>(static_cast<size_t>(row), lines.size() - 1);
    } else {
        x += s.scrollX;
    }
    const Line& l = lines[lineIndex];
    size_t best = l.start;
    for (size_t i = l.start; i <= l.end; ++i) {
        const int w = TextWidth(dc, WStringView(s.text).substr(l.start, i - l.start));
        if (w - x > 0) {
            const int prev = TextWidth(
                dc, WStringView(s.text).substr(l.start, i > l.start ? i - 1 - l.start : 0));
            best = (x - prev < w - x) && i > l.start ? i - 1 : i;
            return best;
        }
        best = i;
    }
    return best;
}

void Paint(Hwnd hwnd, EditState& s) {
    PaintStruct ps;
    Dc dc = BeginPaint(hwnd, &ps);
    const uint32_t style = StyleOf(hwnd);
    const bool readOnly = (style & ES_READONLY) != 0;
    // A read-only edit asks the parent with WM_CTLCOLORSTATIC and falls back to the face colour;
    // so does a disabled one.
    PrepareControlDc(hwnd, dc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                     readOnly || !IsWindowEnabled(hwnd) ? kFaceColor : kWindowColor);
    Rect client;
    GetClientRect(hwnd, &client);
    const int lineHeight = ControlLineHeight(hwnd);
    WString shown = s.text;
    if ((style & ES_PASSWORD) != 0) {
        // Masking keeps the same length, so indices into text stay valid for the shown string.
        shown.assign(s.text.size(), u'*');
    }
    const auto lines = LinesOf(hwnd, s);
    // A single-line edit centres its one line vertically. A multi-line edit starts at the margin.
    const int top0 = IsMulti(hwnd) ? kMargin : (client.Height() - lineHeight) / 2;
    for (size_t i = static_cast<size_t>(std::max(0, s.firstLine)); i < lines.size(); ++i) {
        const int top = top0 + (static_cast<int>(i) - s.firstLine) * lineHeight;
        if (top > client.bottom) {
            break;
        }
        const Line& l = lines[i];
        const int left = kMargin - (IsMulti(hwnd) ? 0 : s.scrollX);
        const WStringView text = WStringView(shown).substr(l.start, l.end - l.start);
        // Selection behind the text.
        const size_t a = std::max(SelStart(s), l.start);
        const size_t b = std::min(SelEnd(s), l.end);
        // The selection is shown only while the control has focus.
        if (s.focused && a < b) {
            const int x0 = left + TextWidth(dc, WStringView(shown).substr(l.start, a - l.start));
            const int x1 = left + TextWidth(dc, WStringView(shown).substr(l.start, b - l.start));
            FillRect(dc, Rect{x0, top, x1, top + lineHeight}, Brush{Rgb(173, 214, 255)});
        }
        // The right edge lies far past the client, so a line scrolled left is not cut short by the
        // rectangle itself.
        Rect r{left, top, client.right + 4096, top + lineHeight};
        DrawTextW(dc, text, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        // The caret is drawn only on the line LineOfPosition picks. At a wrap point the caret
        // equals one line's end and the next line's start, and this check stops it being drawn
        // twice.
        if (s.focused && !readOnly && s.caret >= l.start && s.caret <= l.end &&
            LineOfPosition(lines, s.caret) == i) {
            const int x =
                left + TextWidth(dc, WStringView(shown).substr(l.start, s.caret - l.start));
            FillRect(dc, Rect{x, top, x + 1, top + lineHeight}, Brush{kTextColor});
        }
    }
    EndPaint(hwnd, ps, dc);
}

void MoveCaret(Hwnd hwnd, EditState& s, size_t to, bool extend) {
    // Clamping makes moves past the end harmless, such as Right at the end of the text. Without
    // extend, the anchor follows and the selection collapses.
    s.caret = std::min(to, s.text.size());
    if (!extend) {
        s.anchor = s.caret;
    }
    ScrollToCaret(hwnd, s);
    InvalidateRect(hwnd, nullptr, false);
}

LResult KeyDown(Hwnd hwnd, EditState& s, WParam key) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool readOnly = (StyleOf(hwnd) & ES_READONLY) != 0;
    const auto lines = LinesOf(hwnd, s);
    const size_t line = LineOfPosition(lines, s.caret);
    switch (key) {
        case VK_LEFT:
            // Without Shift, an existing selection collapses to its start instead of stepping.
            // Right does the same toward the selection's end.
            MoveCaret(hwnd, s,
                      !shift && SelStart(s) != SelEnd(s) ? SelStart(s)
                      : s.caret > 0                      ? s.caret - 1
                                                         : 0,
                      shift);
            return 0;
        case VK_RIGHT:
            MoveCaret(hwnd, s, !shift && SelStart(s) != SelEnd(s) ? SelEnd(s) : s.caret + 1, shift);
            return 0;
        case VK_HOME:
            // Home and End work on the current wrapped line; with Ctrl they go to the whole text's
            // ends. Movement is allowed even when the edit is read-only.
            MoveCaret(hwnd, s, control ? 0 : lines[line].start, shift);
            return 0;
        case VK_END:
            MoveCaret(hwnd, s, control ? s.text.size() : lines[line].end, shift);
            return 0;
        case VK_UP:
        case VK_DOWN: {
            if (!IsMulti(hwnd)) {
                return 0;
            }
            const size_t target =
                key == VK_UP ? (line == 0 ? 0 : line - 1) : std::min(line + 1, lines.size() - 1);
            // The column is kept in UTF-16 units and is clamped to the target line's end.
            const size_t column = s.caret - lines[line].start;
            MoveCaret(hwnd, s, std::min(lines[target].start + column, lines[target].end), shift);
            return 0;
        }
        case VK_DELETE:
            if (readOnly) {
                return 0;
            }
            if (shift) {
                // Shortcuts go through WM_CUT, WM_COPY and WM_PASTE, so those handlers' read-only
                // and password rules apply to keyboard use too.
                SendMessage(hwnd, WM_CUT, 0, 0);
                return 0;
            }
            // With no selection, the caret is advanced one unit while the anchor stays, which
            // selects the next character for ReplaceSelection to remove.
            if (SelStart(s) == SelEnd(s) && s.caret < s.text.size()) {
                s.caret = s.caret + 1;
            }
            ReplaceSelection(hwnd, s, WString(), true);
            return 0;
        case VK_INSERT:
            if (control) {
                SendMessage(hwnd, WM_COPY, 0, 0);
            } else if (shift) {
                SendMessage(hwnd, WM_PASTE, 0, 0);
            }
            return 0;
        default:
            break;
    }
    if (control) {
        switch (key) {
            case 'A':
                s.anchor = 0;
                MoveCaret(hwnd, s, s.text.size(), true);
                return 0;
            case 'C':
                SendMessage(hwnd, WM_COPY, 0, 0);
                return 0;
            case 'X':
                SendMessage(hwnd, WM_CUT, 0, 0);
                return 0;
            case 'V':
                SendMessage(hwnd, WM_PASTE, 0, 0);
                return 0;
            default:
                break;
        }
    }
    return 0;
}

LResult Char(Hwnd hwnd, EditState& s, WParam ch) {
    // With Ctrl held, the characters produced by the Ctrl shortcuts handled in KeyDown are not
    // inserted.
    if ((StyleOf(hwnd) & ES_READONLY) != 0 || GetKeyState(VK_CONTROL) < 0) {
        return 0;
    }
    if (ch == 8) {  // Backspace
        // The anchor is moved back one unit, so the empty replacement removes the character before
        // the caret.
        if (SelStart(s) == SelEnd(s) && s.caret > 0) {
            s.anchor = s.caret - 1;
        }
        ReplaceSelection(hwnd, s, WString(), true);
        return 0;
    }
    if (ch == 13) {
        const uint32_t style = StyleOf(hwnd);
        // Return inserts CRLF only in a multi-line edit with ES_WANTRETURN; otherwise it is
        // swallowed.
        if ((style & ES_MULTILINE) != 0 && (style & ES_WANTRETURN) != 0) {
            ReplaceSelection(hwnd, s, u"\r\n", true);
        }
        return 0;
    }
    if (ch < 32 || ch == 127) {
        return 0;
    }
    ReplaceSelection(hwnd, s, WString(1, static_cast<char16_t>(ch)), true);
    return 0;
}

}  // namespace

LResult EditProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    LResult answer = 0;
    // Creation, destruction and the font messages are handled inside ControlStateFor, which
    // answers them before this switch.
    auto* s = ControlStateFor<EditState>(hwnd, message, wParam, lParam, &answer);
    if (s == nullptr) {
        return answer;
    }
    switch (message) {
        case WM_NCCREATE: {
            const auto* cs = reinterpret_cast<const CreateStruct*>(lParam);
            if (cs != nullptr && cs->title != nullptr) {
                s->text = Utf8ToUtf16(cs->title);
            }
            // WS_VSCROLL is read from the create parameters here, because the window's style can
            // lose it later.
            s->verticalBar = cs != nullptr && (cs->style & WS_VSCROLL) != 0;
            return DefWindowProc(hwnd, message, wParam, lParam);
        }
        case WM_CREATE:
            UpdateBar(hwnd, *s);
            return 0;
        case WM_SIZE:
            ScrollToCaret(hwnd, *s);
            return 0;
        case WM_PAINT:
            Paint(hwnd, *s);
            return 0;
        case WM_ERASEBKGND:
            // Returning 1 skips erasing, because Paint clears the background itself through
            // PrepareControlDc, and erasing twice would flicker.
            return 1;
        case WM_GETDLGCODE: {
            LResult code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
            const uint32_t style = StyleOf(hwnd);
            if ((style & ES_MULTILINE) != 0 && (style & ES_WANTRETURN) != 0) {
                code |= DLGC_WANTALLKEYS;
            }
            return code;
        }
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            s->text = Utf8ToUtf16(text != nullptr ? text : "");
            if (s->text.size() > s->limit && (StyleOf(hwnd) & ES_MULTILINE) == 0) {
                // Setting the text is not typing: the limit does not cut it.
            }
            // New text resets the selection and both scroll offsets. Changed runs without
            // notifications, so only EN_CHANGE is sent and EN_UPDATE is not.
            s->caret = s->anchor = 0;
            s->scrollX = 0;
            s->firstLine = 0;
            Changed(hwnd, *s, false);
            NotifyParent(hwnd, EN_CHANGE);
            return 1;
        }
        case WM_SETFOCUS:
            s->focused = true;
            InvalidateRect(hwnd, nullptr, false);
            NotifyParent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            s->selecting = false;
            InvalidateRect(hwnd, nullptr, false);
            NotifyParent(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (GetFocus() != hwnd) {
                SetFocus(hwnd);
            }
            // Shift extends from the existing anchor. Capturing the mouse lets a drag keep
            // selecting outside the window until the button is released.
            const size_t at = PositionAt(hwnd, *s, Point{XFromLParam(lParam), YFromLParam(lParam)});
            MoveCaret(hwnd, *s, at, GetKeyState(VK_SHIFT) < 0);
            s->selecting = true;
            SetCapture(hwnd);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (s->selecting) {
                MoveCaret(hwnd, *s,
                          PositionAt(hwnd, *s, Point{XFromLParam(lParam), YFromLParam(lParam)}),
                          true);
            }
            return 0;
        case WM_LBUTTONUP:
            if (s->selecting) {
                s->selecting = false;
                if (GetCapture() == hwnd) {
                    ReleaseCapture();
                }
            }
            return 0;
        case WM_KEYDOWN:
            return KeyDown(hwnd, *s, wParam);
        case WM_CHAR:
            return Char(hwnd, *s, wParam);
        case WM_VSCROLL: {
            if (!IsMulti(hwnd)) {
                return 0;
            }
            const int lines = static_cast<int>(LinesOf(hwnd, *s).size());
            switch (LoWord(wParam)) {
                case SB_LINEUP:
                    s->firstLine -= 1;
                    break;
                case SB_LINEDOWN:
                    s->firstLine += 1;
                    break;
                case SB_PAGEUP:
                    s->firstLine -= 5;
                    break;
                case SB_PAGEDOWN:
                    s->firstLine += 5;
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    s->firstLine = HiWord(wParam);
                    break;
                case SB_TOP:
                    s->firstLine = 0;
                    break;
                case SB_BOTTOM:
                    // This is clamped to the last line below, together with every other case.
                    s->firstLine = lines;
                    break;
                default:
                    break;
            }
            s->firstLine = std::clamp(s->firstLine, 0, std::max(0, lines - 1));
            UpdateBar(hwnd, *s);
            InvalidateRect(hwnd, nullptr, false);
            return 0;
        }
        case WM_MOUSEWHEEL: {
            if (!IsMulti(hwnd)) {
                return 0;
            }
            const int notches = static_cast<int16_t>(HiWord(wParam)) / WHEEL_DELTA;
            // The direction comes from the sign of the wheel delta. Each message scrolls exactly
            // one line.
            SendMessage(hwnd, WM_VSCROLL, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
            return 0;
        }
        case EM_GETSEL: {
            if (wParam != 0) {
                *reinterpret_cast<uint32_t*>(wParam) = static_cast<uint32_t>(SelStart(*s));
            }
            if (lParam != 0) {
                *reinterpret_cast<uint32_t*>(lParam) = static_cast<uint32_t>(SelEnd(*s));
            }
            // The return value packs 16-bit positions. The full values go through the optional
            // pointers.
            return MakeLParam(static_cast<uint16_t>(SelStart(*s)),
                              static_cast<uint16_t>(SelEnd(*s)));
        }
        case EM_SETSEL: {
            const auto start = static_cast<intptr_t>(wParam);
            const intptr_t end = lParam;
            // A negative start drops the selection and keeps the caret. A negative end selects up
            // to the end of the text.
            if (start < 0) {
                s->anchor = s->caret;  // -1: no selection
            } else {
                s->anchor = std::min(static_cast<size_t>(start), s->text.size());
                s->caret =
                    end < 0 ? s->text.size() : std::min(static_cast<size_t>(end), s->text.size());
            }
            ScrollToCaret(hwnd, *s);
            InvalidateRect(hwnd, nullptr, false);
            return 0;
        }
        case EM_REPLACESEL: {
            const char* text = reinterpret_cast<const char*>(lParam);
            ReplaceSelection(hwnd, *s, Utf8ToUtf16(text != nullptr ? text : ""), true);
            return 0;
        }
        case EM_LIMITTEXT:
            // Zero selects the maximum. Lowering the limit does not cut existing text.
            s->limit = wParam == 0 ? kEditMaxLimit
                                   : static_cast<uint32_t>(std::min<WParam>(wParam, kEditMaxLimit));
            return 0;
        case EM_GETLIMITTEXT:
            return static_cast<LResult>(s->limit);
        case EM_SETREADONLY: {
            const uint32_t style = StyleOf(hwnd);
            // KeyDown, Char and Paint read the style on each call, so the change takes effect at
            // once.
            SetWindowLongPtr(
                hwnd, GWL_STYLE,
                static_cast<intptr_t>(wParam != 0 ? style | ES_READONLY : style & ~ES_READONLY));
            InvalidateRect(hwnd, nullptr, false);
            return 1;
        }
        case EM_GETLINECOUNT:
            return static_cast<LResult>(LinesOf(hwnd, *s).size());
        case WM_COPY:
            CopySelection(hwnd, *s);
            return 0;
        case WM_CUT:
            if ((StyleOf(hwnd) & ES_READONLY) == 0) {
                // In a password edit, CopySelection copies nothing, but the selection is still
                // deleted.
                CopySelection(hwnd, *s);
                ReplaceSelection(hwnd, *s, WString(), true);
            }
            return 0;
        case WM_CLEAR:
            if ((StyleOf(hwnd) & ES_READONLY) == 0) {
                ReplaceSelection(hwnd, *s, WString(), true);
            }
            return 0;
        case WM_PASTE:
            if ((StyleOf(hwnd) & ES_READONLY) == 0) {
                if (const auto text = GetClipboardText(hwnd)) {
                    ReplaceSelection(hwnd, *s, *text, true);
                }
            }
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace plat::ui::detail
