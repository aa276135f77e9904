// How the tests have the headless display answer the updater's dialogs, and
// how they see what the dialogs showed.
#include <algorithm>
#include <map>

#include "platform/ui/automation.h"
#include "scenario.h"
#include "updater_watch.h"

namespace e2e {

namespace {

// The recorder answers a waiting dialog through the automation interface
// once it has been on screen this long (the texts are recorded by then).
constexpr auto kAnswerAfter = std::chrono::milliseconds(400);
constexpr auto kPollInterval = std::chrono::milliseconds(40);

}  // namespace

std::vector<std::string> UnattendedEnvironment(const std::string& folder) {
    return {"VXT_SNAPSHOT_DIR=" + folder};
}

DialogRecorder::DialogRecorder(fs::path updater)
    : updater_(std::move(updater)), thread_([this] { Watch(); }) {}

DialogRecorder::~DialogRecorder() {
    stop_ = true;
    thread_.join();
}

std::vector<ShownDialog> DialogRecorder::Dialogs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dialogs_;
}

void DialogRecorder::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    dialogs_.clear();
}

void DialogRecorder::Watch() {
    AutomationByPid connections;
    // Last texts seen per window, so a dialog is recorded once per content.
    std::map<std::pair<int, uint32_t>, std::vector<std::string>> seen;
    // When each waiting dialog was first seen.
    std::map<std::pair<int, uint32_t>, std::chrono::steady_clock::time_point> waiting;
    while (!stop_) {
        const std::vector<int> pids = ProcessesOf(updater_);
        std::erase_if(connections, [&](const auto& entry) {
            return std::find(pids.begin(), pids.end(), entry.first) == pids.end();
        });
        for (int pid : pids) {
            plat::ui::Automation* automation = ConnectionTo(connections, pid);
            if (automation == nullptr) {
                continue;
            }
            for (const plat::ui::WindowInfo& window : automation->ListWindows()) {
                const std::vector<std::string> texts = ShownTexts(window);
                const std::pair<int, uint32_t> key{pid, window.hwnd.value};
                if (!window.visible || texts.empty()) {
                    seen.erase(key);  // shown again later counts again
                    continue;
                }
                auto& last = seen[key];
                if (last == texts) {
                    continue;
                }
                last = texts;
                ShownDialog dialog;
                dialog.title = texts.front();
                dialog.message = texts.size() > 1 ? texts[1] : std::string();
                std::lock_guard<std::mutex> lock(mutex_);
                dialogs_.push_back(dialog);
            }
            // Press the default button of a dialog that waits for the user.
            const auto now = std::chrono::steady_clock::now();
            for (const plat::ui::PromptInfo& prompt : automation->ListPrompts()) {
                const std::pair<int, uint32_t> key{pid, prompt.window.value};
                const auto [it, fresh] = waiting.emplace(key, now);
                if (answering_ && !fresh && now - it->second >= kAnswerAfter &&
                    seen.count(key) != 0 &&
                    automation->AnswerPrompt(prompt.window, prompt.defaultButton)) {
                    waiting.erase(it);
                }
            }
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::vector<ShownDialog> Scenario::Dialogs() const {
    return recorder_ ? recorder_->Dialogs() : std::vector<ShownDialog>{};
}

void Scenario::ClearDialogs() {
    if (recorder_) {
        recorder_->Clear();
    }
}

}  // namespace e2e
