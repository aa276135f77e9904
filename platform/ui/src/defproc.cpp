// The default window procedure.
#include <algorithm>
#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/gdi/handles.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "wm.h"
#include "wm/nonclient_input.h"

namespace plat::ui {

using namespace detail;

// Every message not listed returns 0.
LResult DefWindowProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    switch (message) {
        // WM_NCCREATE answers 1, which lets window creation go on.
        case WM_NCCREATE:
            return 1;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of wParam are masked off before matching the command.
            switch (wParam & 0xFFF0) {
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(hwnd, SW_MAXIMIZE);
                    break;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    break;
                case SC_CLOSE: {
                    bool noClose = false;
                    {
                        // The lock is held only to read the class style. WM_CLOSE is sent after it
                        // is released, since handlers reached through SendMessage may take
                        // Wm().mutex again, as WM_SETTEXT here does.
                        std::lock_guard<std::mutex> lock(Wm().mutex);
                        Window* w = FindLocked(hwnd);
                        noClose = w != nullptr && w->cls && (w->cls->style & CS_NOCLOSE) != 0;
                    }
                    if (!noClose) {
                        SendMessage(hwnd, WM_CLOSE, 0, 0);
                    }
                    break;
                }
                default:
                    break;
            }
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the top-level window.
            if (wParam == VK_F4 && (static_cast<uintptr_t>(lParam) & (1u << 29)) != 0) {
                const Hwnd root = GetAncestor(hwnd, GA_ROOT);
                SendMessage(root ? root : hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SETTEXT: {
            // lParam is a narrow string, and null sets an empty title. The frame is repainted only
            // when the layout has a caption. The change is announced after the lock is released.
            // Returns 0 for an unknown window.
            const char* text = reinterpret_cast<const char*>(lParam);
            {
                std::lock_guard<std::mutex> lock(Wm().mutex);
                Window* w = FindLocked(hwnd);
                if (w == nullptr) {
                    return 0;
                }
                w->title = text != nullptr ? text : "";
                PublishLocked(*w);
                if (!NonClientLayoutLocked(*w).caption.IsEmpty()) {
                    InvalidateFrameLocked(*w);
                }
            }
            NotifyWindowChanged(hwnd, WindowChange::Title);
            return 1;
        }
        case WM_GETTEXT: {
            char* buffer = reinterpret_cast<char*>(lParam);
            // wParam is the buffer size including the terminator. For the title "Hello" and wParam
            // 4, the buffer gets "Hel" and 3 is returned.
            if (buffer == nullptr || wParam == 0) {
                return 0;
            }
            std::lock_guard<std::mutex> lock(Wm().mutex);
            Window* w = FindLocked(hwnd);
            const std::string title = w != nullptr ? w->title : std::string();
            const size_t n = std::min<size_t>(title.size(), wParam - 1);
            std::memcpy(buffer, title.data(), n);
            buffer[n] = '\0';
            return static_cast<LResult>(n);
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            Window* w = FindLocked(hwnd);
            return w != nullptr ? static_cast<LResult>(w->title.size()) : 0;
        }
        case WM_PAINT: {
            PaintStruct ps;
            Dc dc = BeginPaint(hwnd, &ps);
            EndPaint(hwnd, ps, dc);
            return 0;
        }
        // Erases only when the class has a background colour and the DC is valid. The current clip
        // box is filled, and 1 is returned only when something was filled.
        case WM_ERASEBKGND: {
            // wParam is the DC's handle.
            Dc* dc = DcFromHandle(reinterpret_cast<HDC>(wParam));
            std::optional<ColorRef> background;
            {
                std::lock_guard<std::mutex> lock(Wm().mutex);
                Window* w = FindLocked(hwnd);
                if (w != nullptr && w->cls) {
                    background = w->cls->background;
                }
            }
            if (!background || dc == nullptr || !*dc) {
                return 0;
            }
            FillRect(*dc, dc->ClipBox(), Brush{*background});
            return 1;
        }
        case WM_MOUSEACTIVATE:
            return MA_ACTIVATE;
        case WM_NCHITTEST:
            return NonClientHitTest(hwnd, Point{XFromLParam(lParam), YFromLParam(lParam)});
        case WM_NCPAINT:
            DrawWindowFrame(hwnd);
            return 0;
        case WM_NCLBUTTONDOWN:
            return NonClientButtonDown(hwnd, wParam,
                                       Point{XFromLParam(lParam), YFromLParam(lParam)});
        case WM_SETCURSOR:
            return DefaultSetCursor(hwnd, wParam, lParam);
        case WM_MOUSEWHEEL:
            return DefaultMouseWheel(hwnd, wParam, lParam);
        default:
            return 0;
    }
}

// A null procedure falls back to DefWindowProc.
LResult CallWindowProc(WindowProc proc, Hwnd hwnd, MessageId message, WParam wParam,
                       LParam lParam) {
    if (proc == nullptr) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    return proc(hwnd, message, wParam, lParam);
}

}  // namespace plat::ui
