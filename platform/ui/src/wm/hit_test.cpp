// Which window is under a screen point: window regions honoured, and mouse
// input routed by each window's WM_NCHITTEST answer.
#include "../wm.h"
#include "platform/ui/message.h"

namespace plat::ui::detail {

namespace {

// How long mouse routing waits for another thread's hit-test answer before
// it takes the window as hit (a thread that reads no messages).
constexpr uint32_t kHitTestTimeoutMs = 1000;

bool OnScreenLocked(const Window& top) {
    if (!IsShownLocked(top) || (top.exStyle & WS_EX_TRANSPARENT) != 0) {
        return false;
    }
    // A layered window without an image is not on the screen.
    return !top.IsLayered() || top.layeredByUpdate || top.layeredAttributes;
}

// `windowPoint` in the parent's window coordinates; children lie in its
// client area.
void AppendChildrenAtLocked(const Window& parent, Point windowPoint, std::vector<Hwnd>& out) {
    if (parent.children.empty()) {
        return;
    }
    const Rect client = ClientRectLocked(parent);
    if (!client.Contains(windowPoint)) {
        return;
    }
    const Point clientPoint{windowPoint.x - client.left, windowPoint.y - client.top};
    for (Hwnd c : parent.children) {
        const Window* child = FindLocked(c);
        if (child == nullptr || !child->visible || !child->rect.Contains(clientPoint)) {
            continue;
        }
        const Point inner{clientPoint.x - child->rect.left, clientPoint.y - child->rect.top};
        if (!InShapeLocked(*child, inner)) {
            continue;
        }
        AppendChildrenAtLocked(*child, inner, out);
        out.push_back(c);
    }
}

LResult AskHitTest(Hwnd hwnd, Point screenPoint) {
    const LParam where =
        MakeLParam(static_cast<uint16_t>(screenPoint.x), static_cast<uint16_t>(screenPoint.y));
    LResult answer = HTCLIENT;
    SendTimeoutOptions options;
    options.flags = SMTO_ABORTIFHUNG;
    options.timeoutMs = kHitTestTimeoutMs;
    if (!SendMessageTimeout(hwnd, WM_NCHITTEST, 0, where, options, &answer)) {
        return HTCLIENT;
    }
    return answer;
}

}  // namespace

bool InShapeLocked(const Window& w, Point windowPoint) {
    return !w.shape || w.shape->Contains(windowPoint);
}

std::vector<Hwnd> WindowsAtPointLocked(Point screenPoint) {
    std::vector<Hwnd> out;
    for (Window* top : TopLevelOrderLocked()) {
        if (!OnScreenLocked(*top) || !top->rect.Contains(screenPoint)) {
            continue;
        }
        const Point local{screenPoint.x - top->rect.left, screenPoint.y - top->rect.top};
        if (!InShapeLocked(*top, local)) {
            continue;
        }
        AppendChildrenAtLocked(*top, local, out);
        out.push_back(top->handle);
    }
    return out;
}

Hwnd MouseTargetAt(Point screenPoint, LResult* hit) {
    struct Candidate {
        Hwnd hwnd;
        uint32_t threadId;
    };
    std::vector<Candidate> candidates;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        for (Hwnd h : WindowsAtPointLocked(screenPoint)) {
            candidates.push_back(Candidate{h, FindLocked(h)->threadId});
        }
    }
    size_t i = 0;
    while (i < candidates.size()) {
        const LResult answer = AskHitTest(candidates[i].hwnd, screenPoint);
        if (answer != HTTRANSPARENT) {
            if (hit != nullptr) {
                *hit = answer;
            }
            return candidates[i].hwnd;
        }
        size_t next = i + 1;
        while (next < candidates.size() && candidates[next].threadId != candidates[i].threadId) {
            ++next;
        }
        if (next == candidates.size()) {
            if (hit != nullptr) {
                *hit = HTCLIENT;
            }
            return candidates[i].hwnd;  // nothing of its thread below: it keeps the input
        }
        i = next;
    }
    return kNoWindow;
}

}  // namespace plat::ui::detail
