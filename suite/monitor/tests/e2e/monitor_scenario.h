// One end-to-end case of the monitor: an application folder copied from the
// installed tree with the stand-in host beside Watchpost.exe, the stand-in
// feedback server, and the monitor, the host and the programs of a stop list
// running in the test's own root. Prompts are read and answered through the
// automation interface, as a user would.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "update_server/update_server.h"

namespace monitor_e2e {

namespace fs = std::filesystem;
using Seconds = std::chrono::seconds;

class MonitorScenario : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings of the programs started from now on ("real" or "auto" for the
    // clock; host scripts; anything else of the environment).
    void SetEnv(const std::string& name, const std::string& value) { env_[name] = value; }
    void UseClock(const std::string& mode) { SetEnv("VXT_CLOCK", mode); }

    // Starts the installed monitor; its debugger output is kept.
    int StartMonitor(const std::vector<std::string>& arguments = {});
    // Starts the stand-in host as the user would; waits for its window and
    // for the monitor's first ping of it.
    void StartHostAndWaitUntilSeen();
    int StartHost();
    // Copies a program that only sleeps under `name` into the folder and
    // starts it.
    int StartSleeper(const std::string& name);

    // The monitor's exit code once it ended, nullopt at the time-out.
    std::optional<int> WaitForExit(int pid, Seconds timeout);
    bool IsRunning(int pid) const;

    // The stand-in host: its log, its starts, its window, its commands.
    std::vector<std::string> HostLog() const;
    int HostStarts() const;
    bool WaitForHostStarts(int count, Seconds timeout) const;
    // Waits until the log of the host's last start has `event`.
    bool WaitForHostEvent(const std::string& event, Seconds timeout) const;
    plat::ui::Hwnd HostWindow() const;
    void TellHost(const std::string& command);
    std::vector<int> HostProcesses() const;

    // The monitor's prompts.
    std::optional<plat::ui::PromptInfo> WaitForPrompt(const std::string& text, Seconds timeout);
    std::vector<plat::ui::PromptInfo> Prompts();
    void Answer(const plat::ui::PromptInfo& prompt, int button);
    // Pictures the display saved of the monitor's dialog so far (none: it
    // was never shown).
    size_t DialogPictures() const;

    // The hot key: whether some window holds Shift+Alt+F3 (by trying to
    // register it, so only where the monitor registers it again each turn),
    // and pressing it.
    bool WaitForHotKeyHeld(Seconds timeout);
    void PressHotKey();
    // Presses it until `done` holds (a press made before the monitor has
    // registered it reaches nobody); false at the time-out.
    bool PressHotKeyUntil(const std::function<bool()>& done, Seconds timeout);
    // Presses it until the prompt with `text` shows, and returns that.
    std::optional<plat::ui::PromptInfo> PressHotKeyForPrompt(const std::string& text);

    std::string DebugOutput() const;
    bool WaitForDebugOutput(const std::string& text, Seconds timeout) const;
    std::vector<standin::RequestRecord> Reports() const;

    // A text of the monitor's language file.
    static std::string Text(int id);

    fs::path root_;
    fs::path app_;
    int monitor_ = 0;

private:
    int Start(const fs::path& program, const std::vector<std::string>& arguments,
              const fs::path& errorFile);
    plat::ui::Automation* MonitorAutomation();

    std::map<std::string, std::string> env_;
    std::vector<int> started_;
    std::unique_ptr<standin::UpdateServer> server_;
    std::unique_ptr<plat::ui::Automation> automation_;
};

}  // namespace monitor_e2e
