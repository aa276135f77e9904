// Prompts: windows registered as waiting for an answer, answered by
// automation or, in unattended runs, by themselves after a delay.
#include "prompts.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/environment_number.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "wm.h"

namespace plat::ui {

using namespace detail;

namespace {

// Timer id for the auto-answer timer. SetTimer in OnPromptShown and KillTimer in AutoAnswer and
// UnregisterPrompt must all use this same value to address the one auto-answer timer of a prompt
// window.
constexpr uintptr_t kAutoAnswerTimer = 0x7E57A115;

struct PromptEntry {
    PromptRegistration registration;
    // Set when OnPromptShown arms the timer and cleared when AutoAnswer runs, so showing a window
    // again while its timer is pending does not arm a second one.
    bool timerStarted = false;
};

struct Registry {
    std::mutex mutex;
    // Keyed by the window handle's value. Registering the same window again replaces its entry and
    // resets timerStarted.
    std::map<uint32_t, PromptEntry> prompts;
};

Registry& Prompts() {
    // Allocated once and never deleted, so the registry stays usable even while static objects are
    // being destroyed.
    static auto* registry = new Registry;
    return *registry;
}

UnattendedSettings ReadUnattendedSettings() {
    UnattendedSettings s;
    // The delay is set only when EnvironmentNumber yields a value, read with the bounds 0 and
    // 3600000. Otherwise the default from UnattendedSettings stays.
    if (const auto delay = EnvironmentNumber("VXT_PROMPT_ANSWER_MS", 0, 3600000)) {
        s.answerDelayMs = *delay;
    }
    if (const char* folder = std::getenv("VXT_SNAPSHOT_DIR"); folder != nullptr) {
        s.snapshotFolder = folder;
    }
    return s;
}

// Read at first use and kept.
struct Unattended {
    std::mutex mutex;
    // Checked without the mutex on the fast path of GetUnattendedSettings. It is written only
    // under the mutex.
    std::atomic<bool> read{false};
    UnattendedSettings settings;
};

Unattended& UnattendedState() {
    static auto* state = new Unattended;
    return *state;
}

PromptInfo InfoOf(const PromptRegistration& r) {
    PromptInfo info;
    info.window = r.window;
    info.caption = r.caption;
    info.text = r.text;
    info.buttons = r.buttons;
    info.defaultButton = r.defaultButton;
    return info;
}

void AutoAnswer(Hwnd hwnd, MessageId, uintptr_t id, uint32_t) {
    // Killed first so the callback runs once per arming. A later show arms a new timer.
    KillTimer(hwnd, id);
    if (!IsWindowVisible(hwnd)) {
        std::lock_guard<std::mutex> lock(Prompts().mutex);
        auto it = Prompts().prompts.find(hwnd.value);
        if (it != Prompts().prompts.end()) {
            // A hidden prompt is not answered now. Clearing the flag lets the next OnPromptShown
            // start the delay again.
            it->second.timerStarted = false;  // starts again when shown
        }
        return;
    }
    std::function<void(int)> answer;
    int button = 0;
    {
        std::lock_guard<std::mutex> lock(Prompts().mutex);
        auto it = Prompts().prompts.find(hwnd.value);
        if (it == Prompts().prompts.end()) {
            return;
        }
        it->second.timerStarted = false;
        // The callback and the default button are copied under the lock, and the callback is
        // called after the lock is released. This lets the answer call back into the registry (for
        // example UnregisterPrompt) without deadlocking on the non-recursive mutex.
        answer = it->second.registration.answer;
        button = it->second.registration.defaultButton;
    }
    // The snapshot is taken before answering, so it shows the prompt as it was on screen.
    SnapshotForUnattended(hwnd);
    if (answer) {
        answer(button);
    }
}

}  // namespace

const UnattendedSettings& GetUnattendedSettings() {
    Unattended& state = UnattendedState();
    // Double-checked read: the acquire load pairs with the release store below. The relaxed reload
    // inside is enough because the mutex already orders it. Callers get a reference to the stored
    // settings, which the next read after ForgetUnattendedSettings overwrites in place.
    if (!state.read.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.read.load(std::memory_order_relaxed)) {
            state.settings = ReadUnattendedSettings();
            state.read.store(true, std::memory_order_release);
        }
    }
    return state.settings;
}

void RegisterPrompt(PromptRegistration registration) {
    const Hwnd hwnd = registration.window;
    // Handles that are not windows are ignored, so no entry is created for them.
    if (!IsWindow(hwnd)) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(Prompts().mutex);
        Prompts().prompts[hwnd.value] = PromptEntry{std::move(registration), false};
    }
    // A window that is already visible gets no later show event, so its timer is armed here.
    if (IsWindowVisible(hwnd)) {
        OnPromptShown(hwnd);
    }
}

void UnregisterPrompt(Hwnd window) {
    // Forgotten before the timer is killed. A timer that still fires finds no entry and returns.
    ForgetPrompt(window);
    KillTimer(window, kAutoAnswerTimer);
}

// Changes what PromptOf and AllPrompts report. Windows that are not registered are ignored.
void UpdatePromptText(Hwnd window, std::string_view caption, std::string_view text) {
    std::lock_guard<std::mutex> lock(Prompts().mutex);
    auto it = Prompts().prompts.find(window.value);
    if (it != Prompts().prompts.end()) {
        it->second.registration.caption = std::string(caption);
        it->second.registration.text = std::string(text);
    }
}

namespace detail {

void ForgetUnattendedSettings() {
    Unattended& state = UnattendedState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Only the flag is reset. The next GetUnattendedSettings call reads the environment again and
    // overwrites settings.
    state.read.store(false, std::memory_order_release);
}

void ForgetPrompt(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(Prompts().mutex);
    Prompts().prompts.erase(hwnd.value);
}

void OnPromptShown(Hwnd hwnd) {
    const auto& settings = GetUnattendedSettings();
    // With no delay configured, prompts are never answered automatically. For example,
    // VXT_PROMPT_ANSWER_MS=500 makes AutoAnswer answer with defaultButton 500 ms after the prompt
    // is shown.
    if (!settings.answerDelayMs) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(Prompts().mutex);
        auto it = Prompts().prompts.find(hwnd.value);
        // Unknown windows are skipped, and so is a prompt whose timer is already pending.
        if (it == Prompts().prompts.end() || it->second.timerStarted) {
            return;
        }
        it->second.timerStarted = true;
    }
    SetTimer(hwnd, kAutoAnswerTimer, *settings.answerDelayMs, AutoAnswer);
}

bool IsPrompt(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(Prompts().mutex);
    return Prompts().prompts.count(hwnd.value) != 0;
}

std::optional<PromptInfo> PromptOf(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(Prompts().mutex);
    auto it = Prompts().prompts.find(hwnd.value);
    if (it == Prompts().prompts.end()) {
        return std::nullopt;
    }
    return InfoOf(it->second.registration);
}

std::vector<PromptInfo> AllPrompts() {
    std::vector<PromptInfo> out;
    std::lock_guard<std::mutex> lock(Prompts().mutex);
    for (const auto& [value, entry] : Prompts().prompts) {
        out.push_back(InfoOf(entry.registration));
    }
    return out;
}

bool AnswerPromptLocal(Hwnd hwnd, int buttonId) {
    {
        std::lock_guard<std::mutex> lock(Prompts().mutex);
        auto it = Prompts().prompts.find(hwnd.value);
        if (it == Prompts().prompts.end()) {
            return false;
        }
        const auto& buttons = it->second.registration.buttons;
        // An empty button list accepts any id. Otherwise the id must match one of the prompt's
        // buttons.
        if (!buttons.empty() &&
            std::none_of(buttons.begin(), buttons.end(),
                         [buttonId](const PromptButton& b) { return b.id == buttonId; })) {
            return false;
        }
    }
    // The answer runs on the prompt's thread through PostWork, so true only means the work was
    // queued. The posted work looks the prompt up again because it may be unregistered before the
    // work runs, and then nothing is answered.
    return PostWork(hwnd, [hwnd, buttonId] {
        std::function<void(int)> answer;
        {
            std::lock_guard<std::mutex> lock(Prompts().mutex);
            auto it = Prompts().prompts.find(hwnd.value);
            if (it == Prompts().prompts.end()) {
                return;
            }
            answer = it->second.registration.answer;
        }
        if (answer) {
            answer(buttonId);
        }
    });
}

}  // namespace detail
}  // namespace plat::ui
