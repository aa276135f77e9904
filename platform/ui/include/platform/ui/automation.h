// Automation: tests and the demo (never production paths) drive the user
// interface through one interface, in this process or in another process of
// the same user (through the socket its message-loop threads serve):
// list windows and read their class, title, rectangle, states and texts;
// inject keys and mouse events; answer prompts; advance the virtual clock;
// save PNG snapshots.
//
// Prompts are windows that wait for an answer: the layer's message box, and
// any component window registered with RegisterPrompt (the on-screen dialog
// boxes, later menus and dialogs). For unattended runs two environment
// settings act on every prompt of the process:
//   VXT_PROMPT_ANSWER_MS=<ms>  answer with the default button after <ms>
//                              (platform clock) once the prompt is visible;
//   VXT_SNAPSHOT_DIR=<folder>  save a PNG of every window when it is first
//                              shown and of every prompt before it is
//                              answered ("<n>-<class>-<handle>.png").
// Without them a prompt waits for an answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/input.h"
#include "platform/ui/types.h"

namespace plat::ui {

struct WindowInfo {
    Hwnd hwnd;
    uint32_t processId = 0;
    uint32_t threadId = 0;
    Hwnd parent;  // child windows
    Hwnd owner;   // owned top-level windows
    std::string className;
    std::string title;
    Rect rect;  // screen coordinates
    bool visible = false;
    bool minimized = false;
    bool enabled = true;
    bool topmost = false;
    bool layered = false;
    bool prompt = false;
    // Texts shown in the window: those drawn by its last paint (or layered
    // update), else those set with SetAutomationTexts.
    std::vector<std::string> texts;
};

struct PromptButton {
    int id = 0;
    std::string label;
};
struct PromptInfo {
    Hwnd window;
    std::string caption;
    std::string text;
    std::vector<PromptButton> buttons;
    int defaultButton = 0;  // a button id
};

enum class MouseButton { Left, Right, Middle };
// Wheel: WM_MOUSEWHEEL with `wheelDelta` (WHEEL_DELTA per notch, positive
// away from the user) to the focus window of the foreground thread.
enum class MouseAction { Move, Down, Up, Click, DoubleClick, Wheel };
struct MouseInput {
    MouseAction action = MouseAction::Move;
    MouseButton button = MouseButton::Left;
    Point screen;  // where, in screen coordinates
    int wheelDelta = 0;
};

// Modifier keys held around a key press.
enum class KeyModifiers : uint32_t { None = 0, Shift = 1, Control = 2, Alt = 4 };
constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b) {
    return static_cast<KeyModifiers>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasModifier(KeyModifiers set, KeyModifiers m) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(m)) != 0;
}

class Automation {
public:
    virtual ~Automation() = default;

    // Process the interface acts on.
    virtual uint32_t processId() const = 0;
    // All windows of that process: top-level windows in z-order, each
    // followed by its children.
    virtual std::vector<WindowInfo> ListWindows() = 0;
    virtual std::vector<PromptInfo> ListPrompts() = 0;

    // One key going down or up, as the keyboard would deliver it (key
    // state, WM_KEYDOWN / WM_SYSKEYDOWN to the focus, hot keys).
    virtual bool SendKey(VirtualKey key, bool down) = 0;
    // Modifiers down, the key down and up, modifiers up.
    bool PressKey(VirtualKey key, KeyModifiers modifiers = KeyModifiers::None);
    // Mouse input at a screen point: moves the cursor and posts the mouse
    // messages (client coordinates) to the window under it or the capture.
    virtual bool SendMouse(const MouseInput& input) = 0;

    // Answers a prompt with a button id (false when there is no such prompt
    // or button). The answer is carried out on the prompt's thread.
    virtual bool AnswerPrompt(Hwnd prompt, int buttonId) = 0;
    // Sets a window's text as a user typing into it would (WM_SETTEXT on
    // the window's thread).
    virtual bool SetWindowText(Hwnd hwnd, std::string_view utf8) = 0;
    // The cursor shape the process set last (SetCursor).
    virtual CursorHandle CursorShape() = 0;
    virtual bool AdvanceClock(uint64_t milliseconds) = 0;
    virtual bool SaveWindowPng(Hwnd hwnd, std::string_view path) = 0;
    virtual bool SaveScreenPng(std::string_view path) = 0;

    // Waits (real time, polling) until `predicate` holds for the window
    // list; true when it did within the time-out.
    bool WaitFor(const std::function<bool(const std::vector<WindowInfo>&)>& predicate,
                 uint32_t timeoutMs);
};

// Automation of this process.
std::unique_ptr<Automation> LocalAutomation();
// Automation of another process of the user, through one of its loop
// threads' sockets. nullptr when the process has no window-system socket.
// Each call waits at most `timeoutMs` (real time) for the answer.
std::unique_ptr<Automation> ConnectAutomation(uint32_t processId, uint32_t timeoutMs = 5000);

// ---------------------------------------------------------------------------
// For components: prompts and texts.

struct PromptRegistration {
    Hwnd window;
    std::string caption;
    std::string text;
    std::vector<PromptButton> buttons;
    int defaultButton = 0;
    // Carries out an answer; always called on the window's thread.
    std::function<void(int buttonId)> answer;
};
// Registers a window as a prompt until UnregisterPrompt or its destruction.
// With VXT_PROMPT_ANSWER_MS set, the default button is answered by itself.
void RegisterPrompt(PromptRegistration registration);
void UnregisterPrompt(Hwnd window);
// Updates caption and text of a registered prompt.
void UpdatePromptText(Hwnd window, std::string_view caption, std::string_view text);

// Texts automation reports for a window that draws no text itself.
void SetAutomationTexts(Hwnd window, std::vector<std::string> texts);

// The unattended settings as read from the environment at first use.
struct UnattendedSettings {
    std::optional<uint32_t> answerDelayMs;
    std::string snapshotFolder;  // empty: no snapshots
};
const UnattendedSettings& GetUnattendedSettings();

}  // namespace plat::ui
