// Automation in this process and, through the loop threads' sockets, in
// another process of the user.
#include "platform/ui/automation.h"

#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "automation_wire.h"
#include "directory.h"
#include "input_internal.h"
#include "ipc.h"
#include "platform/clock.h"
#include "platform/ui/display.h"
#include "platform/ui/window.h"
#include "prompts.h"
#include "wire.h"
#include "wm.h"

namespace plat::ui {

using namespace detail;

namespace {

// Opcode carried in Request::message between processes, so both sides must agree on these values.
// ServeAutomation answers any value outside this list with status kErrorInvalidParameter.
enum class Op : uint32_t {
    ListWindows = 1,
    ListPrompts = 2,
    SendKey = 3,
    SendMouse = 4,
    AnswerPrompt = 5,
    AdvanceClock = 6,
    SaveWindowPng = 7,
    SaveScreenPng = 8,
    SetWindowText = 9,
    CursorShape = 10,
};

// Appends `w`, then recurses into its children, so each window is followed by its whole subtree in
// depth-first preorder. The caller must hold Wm().mutex. `parent` is filled only for child windows
// and `owner` only for top-level ones. A child handle that no longer resolves is skipped along
// with its subtree.
void CollectLocked(const Window& w, const std::set<uint32_t>& prompts, uint32_t pid,
                   std::vector<WindowInfo>& out) {
    WindowInfo info;
    info.hwnd = w.handle;
    info.processId = pid;
    info.threadId = w.threadId;
    info.parent = w.IsChild() ? w.parent : kNoWindow;
    info.owner = w.IsChild() ? kNoWindow : w.owner;
    info.className = w.cls ? w.cls->name : std::string();
    info.title = w.title;
    info.rect = ScreenRectLocked(w);
    info.visible = w.visible;
    info.minimized = w.minimized;
    info.enabled = w.enabled;
    info.topmost = !w.IsChild() && IsTopmostLocked(w);
    info.layered = w.IsLayered();
    info.prompt = prompts.count(w.handle.value) != 0;
    info.texts = DrawnTextsOf(w);
    out.push_back(std::move(info));
    for (Hwnd c : w.children) {
        if (const Window* child = FindLocked(c)) {
            CollectLocked(*child, prompts, pid, out);
        }
    }
}

std::vector<WindowInfo> ListLocalWindows() {
    // The prompt window set is built before Wm().mutex is taken, so each window's prompt flag is a
    // set lookup while the lock is held.
    std::set<uint32_t> prompts;
    for (const PromptInfo& p : AllPrompts()) {
        prompts.insert(p.window.value);
    }
    std::vector<WindowInfo> out;
    const uint32_t pid = static_cast<uint32_t>(getpid());
    std::lock_guard<std::mutex> lock(Wm().mutex);
    // Top-level windows come in TopLevelOrderLocked order, each followed by its descendants.
    for (Window* w : TopLevelOrderLocked()) {
        CollectLocked(*w, prompts, pid, out);
    }
    return out;
}

// Puts x in the high 32 bits and y in the low 32. Each half goes through uint32_t, so negative
// values keep their bits: x = -1, y = 2 gives 0xFFFFFFFF00000002. UnpackPoint reverses this.
LParam PackPoint(Point p) {
    return static_cast<LParam>((static_cast<uint64_t>(static_cast<uint32_t>(p.x)) << 32) |
                               static_cast<uint32_t>(p.y));
}

Point UnpackPoint(int64_t v) {
    const auto u = static_cast<uint64_t>(v);
    return Point{static_cast<int32_t>(static_cast<uint32_t>(u >> 32)),
                 static_cast<int32_t>(static_cast<uint32_t>(u))};
}

// Forwards each call to this process's own functions. ServeAutomation also uses it to carry out
// requests that arrive from other processes.
class LocalAutomationImpl : public Automation {
public:
    uint32_t processId() const override { return static_cast<uint32_t>(getpid()); }
    std::vector<WindowInfo> ListWindows() override { return ListLocalWindows(); }
    std::vector<PromptInfo> ListPrompts() override { return AllPrompts(); }
    bool SendKey(VirtualKey key, bool down) override { return InjectKey(key, down); }
    bool SendMouse(const MouseInput& input) override { return InjectMouse(input); }
    bool AnswerPrompt(Hwnd prompt, int buttonId) override {
        return AnswerPromptLocal(prompt, buttonId);
    }
    bool SetWindowText(Hwnd hwnd, std::string_view utf8) override {
        // The copy provides a NUL-terminated buffer, since a string_view need not end in one. It
        // lives until SendMessage returns, and any non-zero result counts as success.
        const std::string text(utf8);
        return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LParam>(text.c_str())) != 0;
    }
    CursorHandle CursorShape() override { return GetCursor(); }
    bool AdvanceClock(uint64_t milliseconds) override {
        // Advancing time is refused while the clock runs in real mode.
        if (GetClockMode() == ClockMode::Real) {
            return false;
        }
        plat::AdvanceClock(milliseconds);
        return true;
    }
    bool SaveWindowPng(Hwnd hwnd, std::string_view path) override {
        return plat::ui::SaveWindowPng(hwnd, path);
    }
    bool SaveScreenPng(std::string_view path) override { return plat::ui::SaveScreenPng(path); }
};

// Turns each call into an Automation request to a loop thread of process `pid_`, then decodes the
// reply. A missing reply gives an empty list, false or 0.
class RemoteAutomationImpl : public Automation {
public:
    RemoteAutomationImpl(uint32_t pid, uint32_t timeoutMs) : pid_(pid), timeoutMs_(timeoutMs) {}

    uint32_t processId() const override { return pid_; }

    std::vector<WindowInfo> ListWindows() override {
        std::vector<WindowInfo> list;
        if (auto reply = Call(Op::ListWindows, 0, 0, {})) {
            WireReader r(reply->payload);
            // A reply that fails to decode may already have appended some entries, so the list is
            // cleared and the caller never sees a partial result.
            if (!ReadWindows(r, &list)) {
                list.clear();
            }
        }
        return list;
    }
    std::vector<PromptInfo> ListPrompts() override {
        std::vector<PromptInfo> list;
        if (auto reply = Call(Op::ListPrompts, 0, 0, {})) {
            WireReader r(reply->payload);
            if (!ReadPrompts(r, &list)) {
                list.clear();
            }
        }
        return list;
    }
    bool SendKey(VirtualKey key, bool down) override {
        return Ok(Call(Op::SendKey, key, down ? 1 : 0, {}));
    }
    bool SendMouse(const MouseInput& input) override {
        // Action goes in bits 0-7, button in bits 8-15, and the wheel delta as a 16-bit
        // two's-complement value in bits 16-31. A delta of -120 becomes 0xFF88 << 16.
        // ServeAutomation unpacks the same fields.
        const uint64_t kind =
            static_cast<uint64_t>(input.action) | (static_cast<uint64_t>(input.button) << 8) |
            (static_cast<uint64_t>(static_cast<uint16_t>(input.wheelDelta)) << 16);
        return Ok(Call(Op::SendMouse, kind, PackPoint(input.screen), {}));
    }
    bool AnswerPrompt(Hwnd prompt, int buttonId) override {
        return Ok(Call(Op::AnswerPrompt, prompt.value, buttonId, {}));
    }
    bool SetWindowText(Hwnd hwnd, std::string_view utf8) override {
        return Ok(Call(Op::SetWindowText, hwnd.value, 0, std::string(utf8)));
    }
    CursorHandle CursorShape() override {
        auto reply = Call(Op::CursorShape, 0, 0, {});
        // The server puts the cursor handle itself in `result`; a failed call or a non-zero status
        // yields 0.
        return reply && reply->status == 0 ? static_cast<CursorHandle>(reply->result) : 0;
    }
    bool AdvanceClock(uint64_t milliseconds) override {
        return Ok(Call(Op::AdvanceClock, milliseconds, 0, {}));
    }
    bool SaveWindowPng(Hwnd hwnd, std::string_view path) override {
        return Ok(Call(Op::SaveWindowPng, hwnd.value, 0, std::string(path)));
    }
    bool SaveScreenPng(std::string_view path) override {
        return Ok(Call(Op::SaveScreenPng, 0, 0, std::string(path)));
    }

private:
    // Success needs a reply, status 0 and a non-zero result. The server stores boolean outcomes as
    // 1 or 0 in `result`.
    static bool Ok(const std::optional<Reply>& reply) {
        return reply && reply->status == 0 && reply->result != 0;
    }

    // Tries each directory entry of the process that has a socket, in list order, and returns the
    // first reply. A failed or timed-out attempt moves on to the next entry, so the total wait can
    // be several times `timeoutMs_`. `payload` is copied into each request, keeping it intact for
    // retries.
    std::optional<Reply> Call(Op op, uint64_t wParam, int64_t lParam, std::string payload) {
        Directory* dir = Directory::Get();
        if (dir == nullptr) {
            return std::nullopt;
        }
        // Any loop thread of the process serves automation.
        for (const DirEntry& e : dir->List()) {
            if (e.pid != pid_ || e.socket.empty()) {
                continue;
            }
            Request r;
            r.kind = RequestKind::Automation;
            r.message = static_cast<uint32_t>(op);
            r.wParam = wParam;
            r.lParam = lParam;
            r.payload = payload;
            if (auto reply = CallRemote(e.socket, std::move(r), timeoutMs_, true)) {
                return reply;
            }
        }
        return std::nullopt;
    }

    uint32_t pid_;
    uint32_t timeoutMs_;
};

}  // namespace

// Presses modifiers in the order Control, Shift, Alt, taps the key, then releases the modifiers in
// reverse order. Because the call comes before `&& ok`, every SendKey is attempted even after a
// failure. Failures in the final releases do not change the result.
bool Automation::PressKey(VirtualKey key, KeyModifiers modifiers) {
    std::vector<VirtualKey> held;
    if (HasModifier(modifiers, KeyModifiers::Control)) {
        held.push_back(VK_CONTROL);
    }
    if (HasModifier(modifiers, KeyModifiers::Shift)) {
        held.push_back(VK_SHIFT);
    }
    if (HasModifier(modifiers, KeyModifiers::Alt)) {
        held.push_back(VK_MENU);
    }
    bool ok = true;
    for (VirtualKey m : held) {
        ok = SendKey(m, true) && ok;
    }
    ok = SendKey(key, true) && ok;
    ok = SendKey(key, false) && ok;
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        SendKey(*it, false);
    }
    return ok;
}

bool Automation::WaitFor(const std::function<bool(const std::vector<WindowInfo>&)>& predicate,
                         uint32_t timeoutMs) {
    // Measured on the steady clock, so changes to the wall clock do not shorten or stretch the
    // wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The predicate sees a fresh list each round and is checked at least once, even with a
        // timeout of 0. Polling repeats every 10 ms.
        if (predicate(ListWindows())) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::unique_ptr<Automation> LocalAutomation() {
    return std::make_unique<LocalAutomationImpl>();
}

// Only checks that the process has at least one entry with a socket. Nothing is opened here,
// because every later call looks up the entries again. Returns nullptr when there is no directory
// or no such entry.
std::unique_ptr<Automation> ConnectAutomation(uint32_t processId, uint32_t timeoutMs) {
    Directory* dir = Directory::Get();
    if (dir == nullptr) {
        return nullptr;
    }
    for (const DirEntry& e : dir->List()) {
        if (e.pid == processId && !e.socket.empty()) {
            return std::make_unique<RemoteAutomationImpl>(processId, timeoutMs);
        }
    }
    return nullptr;
}

void SetAutomationTexts(Hwnd window, std::vector<std::string> texts) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    // An unknown handle is ignored. Otherwise the texts replace whatever the window held before.
    if (Window* w = FindLocked(window)) {
        w->automationTexts = std::move(texts);
    }
}

namespace detail {

namespace {

// Bits that pack the six WindowInfo flags into one U32 on the wire. Reader and writer must use the
// same values.
constexpr uint32_t kVisible = 1, kMinimized = 2, kEnabled = 4, kTopmost = 8, kLayered = 16,
                   kPrompt = 32;

}  // namespace

// Layout: count, then per window the handles and ids, class name, title, four rect edges, flag
// word, text count and texts. ReadWindows reads the fields in exactly this order.
void WriteWindows(WireWriter& w, const std::vector<WindowInfo>& list) {
    w.U32(static_cast<uint32_t>(list.size()));
    for (const WindowInfo& i : list) {
        w.U32(i.hwnd.value);
        w.U32(i.processId);
        w.U32(i.threadId);
        w.U32(i.parent.value);
        w.U32(i.owner.value);
        w.Bytes(i.className);
        w.Bytes(i.title);
        w.I32(i.rect.left);
        w.I32(i.rect.top);
        w.I32(i.rect.right);
        w.I32(i.rect.bottom);
        w.U32((i.visible ? kVisible : 0) | (i.minimized ? kMinimized : 0) |
              (i.enabled ? kEnabled : 0) | (i.topmost ? kTopmost : 0) | (i.layered ? kLayered : 0) |
              (i.prompt ? kPrompt : 0));
        w.U32(static_cast<uint32_t>(i.texts.size()));
        for (const std::string& t : i.texts) {
            w.Bytes(t);
        }
    }
}

bool ReadWindows(WireReader& r, std::vector<WindowInfo>* list) {
    uint32_t count = 0;
    // A count above 100000, or more than 10000 texts for one window, is rejected before those
    // entries are read. Any short read returns false with earlier entries left in `list`.
    if (!r.U32(&count) || count > 100000) {
        return false;
    }
    for (uint32_t n = 0; n < count; ++n) {
        WindowInfo i;
        uint32_t flags = 0;
        uint32_t texts = 0;
        if (!r.U32(&i.hwnd.value) || !r.U32(&i.processId) || !r.U32(&i.threadId) ||
            !r.U32(&i.parent.value) || !r.U32(&i.owner.value) || !r.Bytes(&i.className) ||
            !r.Bytes(&i.title) || !r.I32(&i.rect.left) || !r.I32(&i.rect.top) ||
            !r.I32(&i.rect.right) || !r.I32(&i.rect.bottom) || !r.U32(&flags) || !r.U32(&texts) ||
            texts > 10000) {
            return false;
        }
        i.visible = (flags & kVisible) != 0;
        i.minimized = (flags & kMinimized) != 0;
        i.enabled = (flags & kEnabled) != 0;
        i.topmost = (flags & kTopmost) != 0;
        i.layered = (flags & kLayered) != 0;
        i.prompt = (flags & kPrompt) != 0;
        for (uint32_t t = 0; t < texts; ++t) {
            std::string text;
            if (!r.Bytes(&text)) {
                return false;
            }
            i.texts.push_back(std::move(text));
        }
        list->push_back(std::move(i));
    }
    return true;
}

void WritePrompts(WireWriter& w, const std::vector<PromptInfo>& list) {
    w.U32(static_cast<uint32_t>(list.size()));
    for (const PromptInfo& p : list) {
        w.U32(p.window.value);
        w.Bytes(p.caption);
        w.Bytes(p.text);
        w.I32(p.defaultButton);
        w.U32(static_cast<uint32_t>(p.buttons.size()));
        for (const PromptButton& b : p.buttons) {
            w.I32(b.id);
            w.Bytes(b.label);
        }
    }
}

bool ReadPrompts(WireReader& r, std::vector<PromptInfo>* list) {
    uint32_t count = 0;
    if (!r.U32(&count) || count > 100000) {
        return false;
    }
    for (uint32_t n = 0; n < count; ++n) {
        PromptInfo p;
        uint32_t buttons = 0;
        if (!r.U32(&p.window.value) || !r.Bytes(&p.caption) || !r.Bytes(&p.text) ||
            !r.I32(&p.defaultButton) || !r.U32(&buttons) || buttons > 64) {
            return false;
        }
        for (uint32_t b = 0; b < buttons; ++b) {
            PromptButton button;
            if (!r.I32(&button.id) || !r.Bytes(&button.label)) {
                return false;
            }
            p.buttons.push_back(std::move(button));
        }
        list->push_back(std::move(p));
    }
    return true;
}

// Serves one automation request inside this process. The list ops encode their results into the
// payload and set result to 1. The other ops put a boolean or a handle in `result`. An unknown op
// sets status kErrorInvalidParameter. The payload is always taken from the writer, so it stays
// empty for ops that write nothing.
Reply ServeAutomation(const Request& request) {
    LocalAutomationImpl local;
    Reply reply;
    WireWriter w;
    switch (static_cast<Op>(request.message)) {
        case Op::ListWindows:
            WriteWindows(w, local.ListWindows());
            reply.result = 1;
            break;
        case Op::ListPrompts:
            WritePrompts(w, local.ListPrompts());
            reply.result = 1;
            break;
        case Op::SendKey:
            reply.result =
                local.SendKey(static_cast<VirtualKey>(request.wParam), request.lParam != 0);
            break;
        case Op::SendMouse: {
            MouseInput input;
            const uint32_t action = static_cast<uint32_t>(request.wParam & 0xFF);
            const uint32_t button = static_cast<uint32_t>((request.wParam >> 8) & 0xFF);
            // Action and button are range-checked before the casts. Out-of-range values get status
            // kErrorInvalidParameter and nothing is injected.
            if (action > static_cast<uint32_t>(MouseAction::Wheel) ||
                button > static_cast<uint32_t>(MouseButton::Middle)) {
                reply.status = kErrorInvalidParameter;
                break;
            }
            input.action = static_cast<MouseAction>(action);
            input.button = static_cast<MouseButton>(button);
            input.screen = UnpackPoint(request.lParam);
            // Casting through int16_t restores the sign: 0xFF88 becomes -120.
            input.wheelDelta = static_cast<int16_t>((request.wParam >> 16) & 0xFFFF);
            reply.result = local.SendMouse(input);
            break;
        }
        case Op::SetWindowText:
            reply.result =
                local.SetWindowText(Hwnd{static_cast<uint32_t>(request.wParam)}, request.payload);
            break;
        case Op::CursorShape:
            reply.result = static_cast<int64_t>(local.CursorShape());
            break;
        case Op::AnswerPrompt:
            reply.result = local.AnswerPrompt(Hwnd{static_cast<uint32_t>(request.wParam)},
                                              static_cast<int>(request.lParam));
            break;
        case Op::AdvanceClock:
            reply.result = local.AdvanceClock(request.wParam);
            break;
        case Op::SaveWindowPng:
            reply.result =
                local.SaveWindowPng(Hwnd{static_cast<uint32_t>(request.wParam)}, request.payload);
            break;
        case Op::SaveScreenPng:
            reply.result = local.SaveScreenPng(request.payload);
            break;
        default:
            reply.status = kErrorInvalidParameter;
            break;
    }
    reply.payload = w.Take();
    return reply;
}

}  // namespace detail
}  // namespace plat::ui
