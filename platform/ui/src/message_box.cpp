// The message box: a window of the layer drawn with the GDI+ stand-in, run
// in its own modal loop, registered as a prompt.
#include "platform/ui/message_box.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/codepage.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "platform/ui/gdi.h"
#include "platform/ui/image.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace plat::ui {

namespace {

// Shows a modal message box as a window of its own class. MessageBox builds a BoxState from the
// type bits, sizes the window from the measured text and the button row, and creates the window
// with that state as its create parameter. It then runs a modal loop until the state is marked
// done. BoxProc finds the state through the window's user data and turns keys, clicks and close
// into Choose, which records one button id, hides the window and wakes the loop. The box is also
// registered as a prompt whose answer goes through the same Choose, and it is unregistered before
// the state is freed.
constexpr int kWidthMin = 320;
constexpr int kMargin = 16;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;
constexpr int kIconSize = 32;
constexpr float kTextPoints = 10.0f;

// Per-box state, owned by MessageBox for the whole call and reached from the window procedure
// through GWLP_USERDATA. focus indexes buttons; result and done are set only by Choose or by the
// fallback after the modal loop.
struct BoxState {
    std::string caption;
    std::string text;
    std::vector<PromptButton> buttons;
    uint32_t icon = 0;
    size_t focus = 0;
    int cancelId = 0;  // 0: Escape does nothing
    int result = 0;
    bool done = false;
    Rect textRect;
    int width = 0;
    int height = 0;
};

// The low four type bits pick the button set. Any value without its own case gets a single OK
// button, so the list is never empty; focus clamping and button indexing rely on that.
std::vector<PromptButton> ButtonsOf(uint32_t type) {
    switch (type & 0xF) {
        case MB_OKCANCEL:
            return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
        case MB_YESNOCANCEL:
            return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO:
            return {{IDYES, "Yes"}, {IDNO, "No"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
        case MB_OK:
        default:
            return {{IDOK, "OK"}};
    }
}

// Buttons are centred as one row across the client width and sit kMargin above the bottom edge.
// Example: width 320 with two buttons gives a row of 2*88+10 = 186, so the first button starts at
// (320-186)/2 = 67 and the second at 67+98 = 165.
Rect ButtonRect(const BoxState& s, size_t index) {
    const int count = static_cast<int>(s.buttons.size());
    const int total = count * kButtonWidth + (count - 1) * kButtonGap;
    const int left = (s.width - total) / 2 + static_cast<int>(index) * (kButtonWidth + kButtonGap);
    const int top = s.height - kMargin - kButtonHeight;
    return Rect{left, top, left + kButtonWidth, top + kButtonHeight};
}

// Returns null before WM_NCCREATE stores the pointer, and again after MessageBox clears it before
// destroying the window.
BoxState* StateOf(Hwnd hwnd) {
    return reinterpret_cast<BoxState*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
}

// Only the first choice counts: a later key, click or prompt answer returns early. Hiding the
// window and posting WM_NULL make the modal loop check done again.
void Choose(Hwnd hwnd, BoxState& s, int id) {
    if (s.done) {
        return;
    }
    s.result = id;
    s.done = true;
    ShowWindow(hwnd, SW_HIDE);
    PostMessage(hwnd, WM_NULL, 0, 0);  // the modal loop looks again
}

void Paint(Hwnd hwnd, BoxState& s) {
    PaintStruct ps;
    Dc dc = BeginPaint(hwnd, &ps);
    Graphics g(dc);
    g.Clear(Color::FromRgb(240, 240, 240));
    const FontFamily family("Arial");
    const Font textFont(family, kTextPoints);
    if (s.icon != 0) {
        const Color iconColor = s.icon == MB_ICONERROR     ? Color::FromRgb(200, 40, 40)
                                : s.icon == MB_ICONWARNING ? Color::FromRgb(230, 170, 20)
                                                           : Color::FromRgb(40, 110, 200);
        const char* mark = s.icon == MB_ICONERROR      ? "X"
                           : s.icon == MB_ICONQUESTION ? "?"
                           : s.icon == MB_ICONWARNING  ? "!"
                                                       : "i";
        const RectF box{kMargin, kMargin, kIconSize, kIconSize};
        g.FillRectangle(iconColor, box);
        StringFormat centred;
        centred.alignment = StringAlignment::Center;
        centred.lineAlignment = StringAlignment::Center;
        g.DrawString(mark, Font(family, 14.0f, FontStyle::Bold), box, centred,
                     Color::FromRgb(255, 255, 255));
    }
    // A default StringFormat wraps, matching the default format MessageBox used to measure this
    // text into textRect.
    StringFormat wrapped;
    g.DrawString(
        s.text, textFont,
        RectF{static_cast<float>(s.textRect.left), static_cast<float>(s.textRect.top),
              static_cast<float>(s.textRect.Width()), static_cast<float>(s.textRect.Height())},
        wrapped, Color::FromRgb(20, 20, 20));
    StringFormat label;
    label.alignment = StringAlignment::Center;
    label.lineAlignment = StringAlignment::Center;
    label.flags = StringFormatFlagsNoWrap;
    for (size_t i = 0; i < s.buttons.size(); ++i) {
        const Rect r = ButtonRect(s, i);
        const RectF rf{static_cast<float>(r.left), static_cast<float>(r.top),
                       static_cast<float>(r.Width()), static_cast<float>(r.Height())};
        // Each button is an outer rectangle, dark blue when focused, with a lighter one inset 2
        // pixels on top, which leaves a 2-pixel border.
        g.FillRectangle(i == s.focus ? Color::FromRgb(45, 85, 150) : Color::FromRgb(160, 160, 160),
                        rf);
        g.FillRectangle(Color::FromRgb(225, 225, 225),
                        RectF{rf.x + 2, rf.y + 2, rf.width - 4, rf.height - 4});
        g.DrawString(s.buttons[i].label, textFont, rf, label, Color::FromRgb(20, 20, 20));
    }
    EndPaint(hwnd, ps, dc);
}

LResult BoxProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    // WM_NCCREATE carries the BoxState pointer passed as createParam; storing it here lets every
    // later message find the state. Messages that arrive while no state is set go to
    // DefWindowProc.
    if (message == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CreateStruct*>(lParam);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<intptr_t>(cs->createParam));
        return 1;
    }
    BoxState* s = StateOf(hwnd);
    if (s == nullptr) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_PAINT:
            Paint(hwnd, *s);
            return 0;
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_RETURN:
                case VK_SPACE:
                    // Enter and Space choose the focused button. focus is a valid index because it
                    // is clamped at creation and by the arrow keys.
                    Choose(hwnd, *s, s->buttons[s->focus].id);
                    return 0;
                case VK_ESCAPE:
                    if (s->cancelId != 0) {
                        Choose(hwnd, *s, s->cancelId);
                    }
                    return 0;
                case VK_LEFT:
                    // Focus does not wrap: Left stops at the first button, and Right and Tab stop
                    // at the last.
                    s->focus = s->focus == 0 ? 0 : s->focus - 1;
                    InvalidateRect(hwnd, nullptr, false);
                    return 0;
                case VK_RIGHT:
                case VK_TAB:
                    s->focus = std::min(s->focus + 1, s->buttons.size() - 1);
                    InvalidateRect(hwnd, nullptr, false);
                    return 0;
                default:
                    return 0;
            }
        case WM_LBUTTONUP: {
            const Point p{XFromLParam(lParam), YFromLParam(lParam)};
            for (size_t i = 0; i < s->buttons.size(); ++i) {
                if (ButtonRect(*s, i).Contains(p)) {
                    s->focus = i;
                    Choose(hwnd, *s, s->buttons[i].id);
                }
            }
            return 0;
        }
        // The close box acts like Escape. With no cancel id, for example with Yes/No buttons,
        // closing is ignored.
        case WM_CLOSE:
            if (s->cancelId != 0) {
                Choose(hwnd, *s, s->cancelId);
            }
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The class is registered once per process; call_once keeps concurrent first calls from
// registering it twice.
void RegisterBoxClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WindowClassOptions options;
        options.name = kMessageBoxClass;
        options.procedure = BoxProc;
        options.background = Rgb(240, 240, 240);
        RegisterClass(options);
    });
}

}  // namespace

int MessageBox(const MessageBoxOptions& options) {
    RegisterBoxClass();
    auto state = std::make_unique<BoxState>();
    BoxState& s = *state;
    s.caption = options.caption.empty() ? "Error" : options.caption;
    s.text = options.text;
    s.buttons = ButtonsOf(options.type);
    // The second nibble is the icon and the third is the default button index, clamped to the last
    // button. For example, 0x100 focuses index 1, and 0x300 with two buttons also lands on index
    // 1.
    s.icon = options.type & 0xF0;
    const size_t def = (options.type & 0xF00) >> 8;
    s.focus = std::min(def, s.buttons.size() - 1);
    // Escape and close choose Cancel when that button exists, or the only button when there is
    // just one.
    for (const PromptButton& b : s.buttons) {
        if (b.id == IDCANCEL) {
            s.cancelId = IDCANCEL;
        }
    }
    if (s.buttons.size() == 1) {
        s.cancelId = s.buttons.front().id;
    }

    // Nobody sees a headless screen: the box is told on standard error too.
    std::fprintf(stderr, "[message box] %s: %s\n", s.caption.c_str(), s.text.c_str());
    std::fflush(stderr);

    // Size: the text wrapped at a readable width, buttons below.
    const Size screen = GetScreenSize();
    const int textLeft = kMargin + (s.icon != 0 ? kIconSize + kMargin : 0);
    // The wrap width is the screen width minus the text start and the margins, capped at 560 and
    // never below 200. On a 1920-pixel screen with an icon, textLeft is 64 and the width is
    // min(560, 1824) = 560.
    const int maxText = std::max(200, std::min(560, screen.cx - textLeft - 2 * kMargin));
    // A 1x1 bitmap provides a Graphics to measure with. The font and wrap width match Paint's, so
    // the measured block fits what is drawn.
    Graphics probe(Bitmap::Create(1, 1));
    const TextMeasure measure =
        probe.MeasureString(Utf8ToUtf16(s.text), Font(FontFamily("Arial"), kTextPoints),
                            RectF{0, 0, static_cast<float>(maxText), 0}, StringFormat{});
    const int textWidth = std::max(1, static_cast<int>(measure.bounds.width) + 2);
    const int textHeight = std::max(kIconSize, static_cast<int>(measure.bounds.height) + 2);
    const int buttonsWidth = static_cast<int>(s.buttons.size()) * (kButtonWidth + kButtonGap);
    // The width is the largest of the minimum, the text row and the button row; three buttons need
    // 3*98+32 = 326. The height stacks margin, text, margin, buttons and margin, so it is at least
    // 16+32+16+28+16 = 108.
    s.width = std::max({kWidthMin, textLeft + textWidth + kMargin, buttonsWidth + 2 * kMargin});
    s.height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    s.textRect = Rect{textLeft, kMargin, textLeft + textWidth, kMargin + textHeight};
    // The caption is the frame's.
    Rect frame{0, 0, s.width, s.height};
    // Grows the client rectangle to the outer frame for these styles, so the client area is
    // exactly width by height. The frame is then centred on the screen.
    AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0);

    CreateWindowOptions create;
    create.className = kMessageBoxClass;
    create.title = s.caption;
    create.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    create.exStyle = (options.type & (MB_TOPMOST | MB_SYSTEMMODAL)) != 0 ? WS_EX_TOPMOST : 0;
    create.x = (screen.cx - frame.Width()) / 2;
    create.y = (screen.cy - frame.Height()) / 2;
    create.width = frame.Width();
    create.height = frame.Height();
    // An owner that is not a live window is dropped. The box then has no parent, and focus is not
    // handed back at the end.
    create.parent = IsWindow(options.owner) ? options.owner : kNoWindow;
    create.createParam = &s;
    const Hwnd hwnd = CreateWindowEx(create);
    // If the window cannot be created, the call returns 0 without showing anything.
    if (!hwnd) {
        return 0;
    }
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    UpdateWindow(hwnd);
    // Listed as a prompt once it is drawn.
    PromptRegistration prompt;
    prompt.window = hwnd;
    prompt.caption = s.caption;
    prompt.text = s.text;
    prompt.buttons = s.buttons;
    prompt.defaultButton = s.buttons[s.focus].id;
    // The answer holds s by reference, so the prompt is unregistered below before state is freed
    // on return.
    prompt.answer = [hwnd, &s](int id) { Choose(hwnd, s, id); };
    RegisterPrompt(std::move(prompt));

    ModalLoopOptions loop;
    loop.window = hwnd;
    loop.owner = create.parent;
    loop.done = [&s] { return s.done; };
    const bool ended = RunModalLoop(loop);
    // If the loop ends without a choice, the result falls back to the cancel id, or to the first
    // button when there is none.
    if (!ended && !s.done) {
        s.result = s.cancelId != 0 ? s.cancelId : s.buttons.front().id;
    }
    // The order matters. The prompt goes first so no answer reaches a freed state. Then the user
    // data is cleared so messages during DestroyWindow find no state and go to DefWindowProc.
    UnregisterPrompt(hwnd);
    SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
    if (create.parent) {
        SetForegroundWindow(create.parent);
    }
    return s.result;
}

int MessageBoxA(Hwnd owner, const char* text, const char* caption, uint32_t type) {
    MessageBoxOptions options;
    options.owner = owner;
    // A null text or caption becomes an empty string; an empty caption is then shown as "Error".
    options.text = text != nullptr ? AnsiToUtf8(text) : std::string();
    options.caption = caption != nullptr ? AnsiToUtf8(caption) : std::string();
    options.type = type;
    return MessageBox(options);
}

}  // namespace plat::ui
