// Castdeck.dll in the stand-in host: the online-TV control registered on
// demand from the host's folder only, play with the control's state events
// to the end, the keys passed on to the host, and both builds in one host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host_scenario.h"
#include "platform/ui/window.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

class CastdeckScenario : public HostScenario {
protected:
    void SetUp() override {
        // The host inherits the fake control's log.
        setenv("VXT_QURT_LOG", QurtLogPath().c_str(), 1);
        ClearQurtLog();
        HostScenario::SetUp();
    }

    // Copies an online-TV stand-in into system\players\castdeck\ of `folder`.
    static void Place(const fs::path& folder, const char* file) {
        const fs::path target = folder / "system" / "players" / "castdeck";
        fs::create_directories(target);
        fs::copy_file(BinFolder() + "/online_player/" + file, target / file,
                      fs::copy_options::overwrite_existing);
    }

    // The view's on-screen windows are top-level pop-ups, made with it.
    static bool OnScreenWindowsExist() {
        return static_cast<bool>(plat::ui::FindWindow("CastdeckOSDWindow", "CVEMKOSDWindow"));
    }

    // True when the log holds `expected` in this order (other lines between).
    static bool InOrder(const Lines& log, const Lines& expected) {
        auto at = log.begin();
        for (const std::string& line : expected) {
            at = std::find(at, log.end(), line);
            if (at == log.end()) {
                return false;
            }
            ++at;
        }
        return true;
    }

    static std::string Dump(const Lines& lines) {
        std::string text = "control log:\n";
        for (const std::string& line : lines) {
            text += line + "\n";
        }
        return text;
    }

    static size_t CountContaining(const Lines& lines, const std::string& part) {
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.find(part) != std::string::npos;
        }));
    }
};

class CastdeckRegistration : public CastdeckScenario {
protected:
    void SetUp() override {
        // A planted companion in the host's current folder, where a search
        // of the current folder would find it first.
        const fs::path cwd = fs::path(std::getenv("VXT_ROOT")) / "cwd";
        Place(cwd, "Quba_Qurt.dll");
        workingFolder_ = cwd.string();
        CastdeckScenario::SetUp();
    }
};

TEST_F(CastdeckRegistration, RegistersOnDemandFromTheHostFolderOnly) {
    // Nothing in the host folder: no window, -1, and the planted library
    // never ran.
    Expect("CastdeckShow main news qurt://a?hold=0", -1);
    EXPECT_FALSE(OnScreenWindowsExist());
    EXPECT_EQ(CountContaining(QurtLog(), "registered"), 0u) << Dump(QurtLog());
    Expect("CastdeckIsOCXRegisted", 0);

    // The companion writes the AppID key, but the control file is missing:
    // no control can be made, so still no view.
    Place(app_, "Quba_Qurt.dll");
    Expect("CastdeckShow main news qurt://a?hold=0", -1);
    EXPECT_FALSE(OnScreenWindowsExist());
    Lines log = QurtLog();
    EXPECT_EQ(CountContaining(log, "registered " + (app_ / "system").string()), 1u) << Dump(log);
    EXPECT_EQ(CountContaining(log, "registered"), 1u) << Dump(log);

    // The control file registers the control the next time: now it plays.
    Place(app_, "QurtPlayer.ocx");
    Tell("call CastdeckShow main news qurt://a?hold=0");
    EXPECT_TRUE(PumpUntil([] { return CountContaining(QurtLog(), "12 method") > 0; }, kWaitMs))
        << Dump(QurtLog()) << HostLog();
    log = QurtLog();
    EXPECT_EQ(CountContaining(log, "QurtPlayer.ocx"), 1u) << Dump(log);
    Expect("CastdeckIsOCXRegisted", 1);
    Tell("call-thread CastdeckDestroy");
    EXPECT_TRUE(WaitLogged("result CastdeckShow 0")) << HostLog();
    EXPECT_EQ(CountContaining(QurtLog(), "Quba_Qurt.dll"), 1u) << "the key stayed; no second run";
}

TEST_F(CastdeckScenario, PlaysUntilTheControlEndsThenShowAnswersMinusOne) {
    ASSERT_TRUE(RegisterFakeQurt());
    struct Case {
        const char* volume;
        Lines volumeCalls;
    } const cases[] = {
        {"40", {"15 method I4:0", "14 method I4:40"}},
        {"0", {"15 method I4:1"}},
    };
    size_t shows = 0;
    for (const Case& c : cases) {
        ClearQurtLog();
        Tell(std::string("volume ") + c.volume);
        Tell("call CastdeckShow main news qurt://news?load=400&end=800");
        ASSERT_TRUE(WaitLogged("result CastdeckShow -1", ++shows)) << HostLog();
        const Lines log = QurtLog();
        Lines expected = {"1 put BOOL:0",
                          "5 put BOOL:0",
                          "3 put BOOL:0",
                          "13 method",
                          "12 method BSTR:qurt://news?load=400&end=800",
                          "7 get"};
        expected.insert(expected.end(), c.volumeCalls.begin(), c.volumeCalls.end());
        expected.push_back("13 method");  // the close stops the control
        EXPECT_TRUE(InOrder(log, expected)) << "volume " << c.volume << "\n" << Dump(log);
        EXPECT_FALSE(OnScreenWindowsExist());
    }
    Expect("isCastdeckPlaying", 0);
}

TEST_F(CastdeckScenario, KeysGoToTheHostAsTheBuildSays) {
    ASSERT_TRUE(RegisterFakeQurt());
    Tell("call CastdeckShow main news qurt://k?hold=0");
    Expect("isCastdeckPlaying", 1);

    Tell("press key 187 3");  // three presses at once: one key to the host
    Tell("press key 32");     // Space is also the host's
    Tell("press key 116");    // F5 and F6: nothing
    Tell("press key 117");
    // The keys reach the host through its queue, so they may come after the
    // next call's answer; once Space is in, one more call lets anything
    // posted after it (F5, F6 wrongly passed on) arrive first.
    EXPECT_TRUE(WaitLogged("keydown 32 0x00000000")) << HostLog();
    Expect("isCastdeckVisible", 1);
    EXPECT_EQ(CountLogged("keydown 187 0x000D0001"), 1u) << HostLog();
    EXPECT_EQ(CountLogged("keydown 32 0x00000000"), 1u) << HostLog();
    EXPECT_EQ(CountLogged("keydown 116 0x00000000"), 0u) << HostLog();
    EXPECT_EQ(CountLogged("keydown 117 0x00000000"), 0u) << HostLog();

    // No channel guide in this build, with or without a view.
    Expect("CastdeckEPGInit tonight 5", 0);
    Expect("CastdeckEPGShow tonight 5", -1);
    Expect("CastdeckEPGReSetPos", -1);
    Expect("CastdeckEPGHide", -1);
    EXPECT_FALSE(plat::ui::FindWindow("CastdeckEPGWindow", "VEMK OSD Window"));

    // The host's question uses this build's table.
    Expect("isCastdeckMsg 256 32", 0);  // Space is not in it
    Expect("isCastdeckMsg 256 81", 1);  // Q is
    Expect("isCastdeckMsg 512 83", 1);  // pointer move with S: the record holds
    Expect("isCastdeckMsg 512 0", 0);
    Expect("isTunedeckMsg 256 32", 1);  // the other build's own table

    // Stop is the control's stop alone; play starts over with the address.
    ClearQurtLog();
    Expect("CastdeckStop", 0);
    EXPECT_EQ(QurtLog(), (Lines{"13 method"}));
    Expect("CastdeckPlay qurt://z?hold=0", 0);
    EXPECT_TRUE(InOrder(QurtLog(), {"13 method", "13 method", "12 method BSTR:qurt://z?hold=0"}))
        << Dump(QurtLog());

    Tell("call-thread CastdeckDestroy");
    EXPECT_TRUE(WaitLogged("result CastdeckShow 0")) << HostLog();
    Expect("CastdeckEPGInit tonight 5", -1);
}

TEST_F(CastdeckScenario, TunedeckThenCastdeckInOneHostKeepTheirOwnState) {
    ASSERT_TRUE(RegisterFakeQurt());
    Tell("call TunedeckShow main vod http://vod.example/v?dur=100");
    Expect("isTunedeckPlaying", 1);
    Expect("isCastdeckPlaying", 0);
    Expect("CastdeckGetWndHandle", 0);
    Tell("call-thread TunedeckDestroy");
    ASSERT_TRUE(WaitLogged("result TunedeckShow 0")) << HostLog();

    Tell("call CastdeckShow main live qurt://b?load=0&end=300");
    ASSERT_TRUE(WaitLogged("result CastdeckShow -1")) << HostLog();
    Expect("isCastdeckPlaying", 0);

    // The other build's next view closes as its own did: 0.
    Tell("call TunedeckShow main vod http://vod.example/v?dur=100");
    Expect("isTunedeckPlaying", 1);
    Tell("call-thread TunedeckDestroy");
    EXPECT_TRUE(WaitLogged("result TunedeckShow 0", 2)) << HostLog();
}

}  // namespace
