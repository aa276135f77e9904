// The stand-in host as VextoraTV.exe in the test's root, with both player
// libraries loaded from a folder of their own and the fake control
// registered; commands go to it across processes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "deck_test_support.h"
#include "platform/process.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

// Generous: the host is a real process on a shared, busy machine.
inline constexpr unsigned kWaitMs = 30000;

class HostScenario : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::getenv("VXT_ROOT");
        app_ = root_ / "app";
        players_ = root_ / "players";  // not the host's own folder
        // Every case starts from empty folders, also when a whole binary
        // runs its cases in one process and so one root.
        std::filesystem::remove_all(app_);
        std::filesystem::remove_all(players_);
        std::filesystem::create_directories(app_);
        std::filesystem::create_directories(players_);
        PrepareApp();
        std::filesystem::copy_file(BinFolder() + "/VextoraTV.exe", app_ / "VextoraTV.exe");
        for (const char* library : {"Tunedeck.dll", "Castdeck.dll"}) {
            std::filesystem::copy_file(BinFolder() + "/" + library, players_ / library);
        }
        setenv("LD_LIBRARY_PATH", BinFolder().c_str(), 1);
        ASSERT_TRUE(RegisterFakeVireon());
        ClearVireonLog();

        plat::StartOptions options;
        options.program = (app_ / "VextoraTV.exe").string();
        options.workingFolder = workingFolder_;
        const plat::StartResult started = plat::StartProcess(options);
        ASSERT_TRUE(started);
        pid_ = started.pid;
        ASSERT_TRUE(PumpUntil([] { return static_cast<bool>(HostWindow()); }, kWaitMs));
        Tell("load " + (players_ / "Tunedeck.dll").string());
        Tell("load " + (players_ / "Castdeck.dll").string());
        ASSERT_TRUE(WaitLogged("loaded Castdeck"));
    }

    void TearDown() override {
        if (pid_ != 0) {
            plat::TerminateProcess(pid_);
            plat::WaitForProcessExit(pid_, 5000);
        }
    }

    // Fills the application folder before the host starts.
    virtual void PrepareApp() {}

    // The stand-in skin and strings file in the application folder.
    void InstallStandInApp() {
        std::filesystem::copy(DECK_STANDIN_APP, app_, std::filesystem::copy_options::recursive);
    }

    static plat::ui::Hwnd HostWindow() { return plat::ui::FindWindow("VextoraTV", "VextoraTV"); }

    void Tell(const std::string& command) {
        plat::ui::CopyData data;
        data.size = static_cast<uint32_t>(command.size());
        data.bytes = command.data();
        plat::ui::SendTimeoutOptions options;
        options.timeoutMs = 5000;
        plat::ui::LResult accepted = 0;
        ASSERT_TRUE(plat::ui::SendMessageTimeout(HostWindow(), plat::ui::WM_COPYDATA, 0,
                                                 reinterpret_cast<plat::ui::LParam>(&data), options,
                                                 &accepted))
            << command;
    }

    std::string HostLog() const {
        std::string text = "host log:\n";
        for (const std::string& line : FileLines((app_ / "VextoraTV.exe.log").string())) {
            text += line + "\n";
        }
        return text;
    }

    size_t CountLogged(const std::string& event) const {
        size_t count = 0;
        for (const std::string& line : FileLines((app_ / "VextoraTV.exe.log").string())) {
            if (line.size() > event.size() &&
                line.compare(line.size() - event.size() - 1, std::string::npos, " " + event) == 0) {
                ++count;
            }
        }
        return count;
    }

    bool WaitLogged(const std::string& event, size_t count = 1) {
        return PumpUntil([&] { return CountLogged(event) >= count; }, kWaitMs);
    }

    // Runs one export and expects its logged result.
    void Expect(const std::string& call, long long result) {
        const std::string name = call.substr(0, call.find(' '));
        const std::string event = "result " + name + " " + std::to_string(result);
        const size_t before = CountLogged(event);
        Tell("call " + call);
        EXPECT_TRUE(WaitLogged(event, before + 1)) << call << " should give " << result << "\n"
                                                   << HostLog();
    }

    std::filesystem::path root_;
    std::filesystem::path app_;
    std::filesystem::path players_;
    plat::ProcessId pid_ = 0;
    // The host's current folder; empty keeps the test's.
    std::string workingFolder_;
};
