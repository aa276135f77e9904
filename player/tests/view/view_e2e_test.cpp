// The Tunedeck view in the stand-in host: keys taken by the player's loop
// close the view, and the host's own loop runs on afterwards.
#include <gtest/gtest.h>

#include <string>

#include "host_scenario.h"
#include "platform/ui/window.h"

namespace {

class ViewScenario : public HostScenario {
protected:
    static plat::ui::Hwnd OnScreenWindow() {
        return plat::ui::FindWindow("TunedeckOSDWindow", "CVEMKOSDWindow");
    }
};

TEST_F(ViewScenario, EscapeAndF7CloseTheViewAndTheHostRunsOn) {
    struct Case {
        const char* press;
    } const cases[] = {{"press key 27"}, {"press key 118"}};
    size_t shows = 0;
    for (const Case& c : cases) {
        Tell("call TunedeckShow main news http://vod.example/v?dur=100");
        Expect("isTunedeckPlaying", 1);
        EXPECT_TRUE(OnScreenWindow()) << "the on-screen windows are made with the view";
        Tell("press key 81");  // Q: a notice at most, the view stays
        Expect("isTunedeckVisible", 1);
        Tell(c.press);
        EXPECT_TRUE(WaitLogged("result TunedeckShow 0", ++shows)) << c.press << "\n" << HostLog();
        Expect("TunedeckGetWndHandle", 0);
        Expect("isTunedeckPlaying", 0);
        EXPECT_FALSE(OnScreenWindow()) << "every window goes with the view";
    }
    // The host's own loop answers as before: no quit was left behind.
    Expect("isTunedeckVisible", 0);
}

TEST_F(ViewScenario, AltF4AndAltWithoutShiftNeverCloseTheView) {
    Tell("call TunedeckShow main news http://vod.example/v?dur=100");
    Expect("isTunedeckPlaying", 1);
    Tell("press syskey 115");  // Alt+F4 is the player's, and does nothing
    Tell("press syskey 114");  // F3 without Alt and Shift held
    Expect("isTunedeckVisible", 1);
    Tell("call-thread TunedeckDestroy");
    EXPECT_TRUE(WaitLogged("result TunedeckShow 0")) << HostLog();
}

}  // namespace

namespace {

TEST_F(ViewScenario, TheChannelGuideShowsAndHidesWhileAViewRuns) {
    Expect("TunedeckEPGShow text 5", -1);  // no view
    Tell("call TunedeckShow main news http://vod.example/v?dur=100");
    Expect("isTunedeckPlaying", 1);
    const auto guide = [] { return plat::ui::FindWindow("TunedeckEPGWindow", "VEMK OSD Window"); };
    ASSERT_TRUE(guide()) << HostLog();
    EXPECT_FALSE(plat::ui::IsWindowVisible(guide()));
    Expect("TunedeckEPGInit tonight 0", 0);
    Expect("TunedeckEPGShow - -1", 0);
    EXPECT_TRUE(plat::ui::IsWindowVisible(guide()));
    Expect("TunedeckEPGReSetPos", 0);
    Expect("TunedeckEPGHide", 0);
    EXPECT_FALSE(plat::ui::IsWindowVisible(guide()));
    Tell("call-thread TunedeckDestroy");
    EXPECT_TRUE(WaitLogged("result TunedeckShow 0")) << HostLog();
    EXPECT_FALSE(guide());
    Expect("TunedeckEPGHide", -1);
}

}  // namespace
