// Watchpost.exe end to end: the installed monitor watching the stand-in host.
//
// The clock is chosen per case. Cases with a healthy host that must not be
// taken as hung, and cases that restart the host (a started host needs real
// time to open its window), run on the real clock; the cases that only wait
// for turns to pass (a quit host's leftovers, a hung host) run on the
// virtual clock, where a 3-second turn passes at once.
#include <algorithm>
#include <string>

#include "monitor_scenario.h"
#include "osd/panelkit.h"
#include "platform/ui/window.h"
#include "thread_test_support.h"

namespace monitor_e2e {
namespace {

namespace ui = plat::ui;

// Text() turns each id into the prompt text that WaitForPrompt matches against, so every case
// looks for exactly the prompt it expects.
constexpr int kCrashText = 70084;
constexpr int kStopText = 70080;
constexpr int kMissingText = 70082;
// Feedback messages the host pipes to the monitor. The last dash-separated field is the report
// level: at 1 only a crash is reported, and at 2 a hang is reported too (see the LevelOne and
// LevelTwo rows of monitor_feedback_test).
const std::string kLevelOne = "pipe feedbacklog&user-42-1.0-1";
const std::string kLevelTwo = "pipe feedbacklog&user-42-1.0-2";

// True if any recorded request carries this func event. The whole "&type=func&func=...&act=in"
// fragment is matched, so the name cannot be found by chance in some other field of the query.
bool HasReport(const std::vector<standin::RequestRecord>& reports, const std::string& func) {
    return std::any_of(reports.begin(), reports.end(), [&](const standin::RequestRecord& r) {
        return r.target.find("&type=func&func=" + func + "&act=in") != std::string::npos;
    });
}

// Adds nothing to MonitorScenario. Every case gets the fixture's fresh folder, server and
// environment, and is named Watchpost.*.
class Watchpost : public MonitorScenario {};

TEST_F(Watchpost, ACrashAnsweredWithOkRestartsTheHostAndIsReportedAtLevelOne) {
    StartMonitor();
    StartHostAndWaitUntilSeen();
    TellHost(kLevelOne);
    // The monitor must have read the level before the crash. Otherwise the crash could be handled
    // with no level stored, and then no report would go out.
    ASSERT_TRUE(WaitForDebugOutput("m_data:feedbacklog&user-42-1.0-1", Seconds(10)));
    TellHost("crash");

    const auto prompt = WaitForPrompt(Text(kCrashText), Seconds(20));
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->caption, "");
    EXPECT_EQ(prompt->buttons.size(), 2u);
    // Taken as soon as the prompt shows. Exactly one report means it went out before the user was
    // asked, not after the answer.
    const std::vector<standin::RequestRecord> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);  // sent before the question
    EXPECT_TRUE(HasReport(reports, "crash"));
    // The fields of the level message become the query: "user-42-1.0" gives u=user, c=42, v=1.0.
    EXPECT_EQ(reports[0].target.rfind("/feedback/u=user&c=42&v=1.0&mac=", 0), 0u);

    Answer(*prompt, IDC_OSD_OK);
    // A second start, followed by a "pinged" event in the log of that newest start, shows the
    // restarted host is being watched again.
    ASSERT_TRUE(WaitForHostStarts(2, Seconds(20)));
    ASSERT_TRUE(WaitForHostEvent("pinged", Seconds(30)));  // watched again
    EXPECT_TRUE(IsRunning(monitor_));
}

TEST_F(Watchpost, ACrashAnsweredWithCancelLeavesTheHostDownUntilTheHotKey) {
    StartMonitor();
    StartHostAndWaitUntilSeen();
    TellHost("crash");
    const auto prompt = WaitForPrompt(Text(kCrashText), Seconds(20));
    ASSERT_TRUE(prompt);
    // No level message was sent in this case, so the crash produces the question but no report.
    EXPECT_TRUE(Reports().empty());  // no level was ever sent
    Answer(*prompt, IDC_OSD_CANCEL);

    ASSERT_TRUE(WaitForHotKeyHeld(Seconds(10)));
    // Four seconds is more than one 3-second turn on the real clock. A monitor that restarts the
    // host by itself would have done so by now.
    std::this_thread::sleep_for(std::chrono::seconds(4));  // more than a turn
    EXPECT_EQ(HostStarts(), 1);
    EXPECT_TRUE(HostProcesses().empty());

    // Only the hot key brings the host back after Cancel.
    PressHotKey();
    ASSERT_TRUE(WaitForHostStarts(2, Seconds(20)));
    ASSERT_TRUE(WaitForHostEvent("pinged", Seconds(30)));
}

TEST_F(Watchpost, AnAnnouncedRestartIsNoCrash) {
    StartMonitor();
    StartHostAndWaitUntilSeen();
    TellHost(kLevelOne);
    TellHost("pipe msgVXTVNeedRestart");
    ASSERT_TRUE(WaitForDebugOutput("m_data:msgVXTVNeedRestart", Seconds(10)));
    TellHost("exit");

    ASSERT_TRUE(WaitForHostStarts(2, Seconds(20)));
    // No dialog picture means the crash dialog was never shown. With the restart announced, the
    // exit is handled as a planned one even though a level was set.
    EXPECT_EQ(DialogPictures(), 0u);
    EXPECT_TRUE(Reports().empty());
    ASSERT_TRUE(WaitForHostEvent("pinged", Seconds(30)));
}

TEST_F(Watchpost, AResettingHostIsWaitedForThenEndedAndStartedAgain) {
    StartMonitor();
    StartHostAndWaitUntilSeen();
    const std::vector<int> first = HostProcesses();
    ASSERT_EQ(first.size(), 1u);
    TellHost(kLevelOne);
    TellHost("pipe msgVXTVSystemReset");
    ASSERT_TRUE(WaitForDebugOutput("m_data:msgVXTVSystemReset", Seconds(10)));
    TellHost("close-window");  // the process lives on

    // Three turns of waiting for the process, then it is ended and started.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    // Five seconds is still inside the three turns of waiting, which take 9 s on the real clock.
    // The monitor must not have ended the process yet.
    EXPECT_TRUE(IsRunning(first[0]));
    ASSERT_TRUE(WaitForHostStarts(2, Seconds(30)));
    // The old process is gone once the new one has started, so the monitor ended it rather than
    // leaving it beside the new host.
    EXPECT_FALSE(IsRunning(first[0]));
    EXPECT_EQ(DialogPictures(), 0u);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(Watchpost, TheLeftoversOfAQuitHostAreEndedInTheFourthTurn) {
    // On the virtual clock the four turns pass at once. The loop below is bounded only in real
    // time, so 30 s is ample.
    UseClock("auto");
    StartMonitor();
    StartHostAndWaitUntilSeen();
    const std::vector<int> first = HostProcesses();
    ASSERT_EQ(first.size(), 1u);
    TellHost("pipe msgQuit");
    ASSERT_TRUE(WaitForDebugOutput("m_data:msgQuit", Seconds(10)));
    TellHost("close-window");

    ASSERT_TRUE(WaitForHotKeyHeld(Seconds(20)));  // so the user can start it
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (IsRunning(first[0]) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(IsRunning(first[0]));
    // A host that quit is not started again by the monitor. It waits for the hot key instead.
    EXPECT_EQ(HostStarts(), 1);
    EXPECT_EQ(DialogPictures(), 0u);
    EXPECT_TRUE(IsRunning(monitor_));
}

TEST_F(Watchpost, AHostThatAskedForItEndsTheMonitorWhenItQuits) {
    StartMonitor();
    StartHostAndWaitUntilSeen();
    TellHost("pipe msgExitAfterVXTV");
    TellHost("pipe msgQuit");
    ASSERT_TRUE(WaitForDebugOutput("m_data:msgQuit", Seconds(10)));
    TellHost("exit");
    // The monitor itself ends, with code 65. The host is not restarted.
    EXPECT_EQ(WaitForExit(monitor_, Seconds(20)), 65);
    EXPECT_EQ(HostStarts(), 1);
}

TEST_F(Watchpost, AHungHostIsReportedAndTheMonitorEndsWith65) {
    // Hang detection takes turns. The virtual clock lets them pass at once, and the 60 s bound is
    // real time for the whole run.
    UseClock("auto");
    StartMonitor();
    StartHostAndWaitUntilSeen();
    TellHost(kLevelTwo);
    ASSERT_TRUE(WaitForDebugOutput("m_data:feedbacklog&user-42-1.0-2", Seconds(10)));
    TellHost("hang");

    EXPECT_EQ(WaitForExit(monitor_, Seconds(60)), 65);
    const std::vector<standin::RequestRecord> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    // At level two the hang is reported, under the func name "norespose" exactly as the monitor
    // sends it.
    EXPECT_TRUE(HasReport(reports, "norespose"));
    EXPECT_EQ(HostStarts(), 1);
}

TEST_F(Watchpost, TheHostIsKeptInFrontOnlyWhileItAsksForIt) {
    StartMonitor();
    StartHostAndWaitUntilSeen();
    const ui::Hwnd host = HostWindow();
    TellHost("pipe msgVXTVCareFocus");
    ASSERT_TRUE(WaitForDebugOutput("m_data:msgVXTVCareFocus", Seconds(10)));
    // The host brings another window forward. While care-focus is on, the monitor must pull the
    // host back in front.
    TellHost("other-window");
    auto hostInFront = [&] { return ui::GetForegroundWindow() == host; };
    EXPECT_TRUE(vxt_test::Eventually(hostInFront));

    TellHost("pipe msgVXTVNoCareFocus");
    ASSERT_TRUE(WaitForDebugOutput("m_data:msgVXTVNoCareFocus", Seconds(10)));
    TellHost("other-window");
    // Asserted first, so that the later check really shows the monitor leaving the host behind,
    // not a moment before the other window took the front.
    ASSERT_TRUE(vxt_test::Eventually([&] { return !hostInFront(); }));
    // Seven seconds covers two 3-second turns, each of which could have brought the host forward
    // again.
    std::this_thread::sleep_for(std::chrono::seconds(7));  // two turns
    EXPECT_FALSE(hostInFront());
}

TEST_F(Watchpost, TheHotKeyEndsTheStopListAfterTheQuestion) {
    // Started before the monitor, so it is already running when the stop list names it.
    const int running = StartSleeper("WatchpostStopA.exe");
    StartMonitor();
    StartHostAndWaitUntilSeen();
    // The missing program first: its notice then comes while the hot key is
    // surely still registered.
    TellHost("pipe WatchpostStopMissing.exe;WatchpostStopA.exe");
    // Pressing is retried, because a press made before the monitor registers the hot key is lost.
    const auto question = PressHotKeyForPrompt(Text(kStopText));
    ASSERT_TRUE(question);
    EXPECT_EQ(question->buttons.size(), 2u);
    Answer(*question, IDC_OSD_OK);
    const auto notice = WaitForPrompt(Text(kMissingText), Seconds(20));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->buttons.size(), 1u);  // OK only
    // The running program is still alive while the missing-program notice is open. The list is
    // ended only after the notice is answered.
    EXPECT_TRUE(IsRunning(running));
    Answer(*notice, IDC_OSD_OK);

    ASSERT_TRUE(WaitForExit(running, Seconds(20)).has_value());
    EXPECT_EQ(HostStarts(), 1);
    EXPECT_TRUE(IsRunning(monitor_));
}

TEST_F(Watchpost, TheCrashQuestionWaitsForTheStopQuestionsAnswer) {
    const int running = StartSleeper("WatchpostStopB.exe");
    StartMonitor();
    StartHostAndWaitUntilSeen();
    TellHost("pipe WatchpostStopB.exe");
    const auto question = PressHotKeyForPrompt(Text(kStopText));
    ASSERT_TRUE(question);

    TellHost("crash");
    // The crash has happened, but only the stop question may be open: the crash question is held
    // back until that one is answered.
    std::this_thread::sleep_for(std::chrono::seconds(5));  // the watchdog has seen it
    std::vector<ui::PromptInfo> prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, Text(kStopText));

    Answer(*question, IDC_OSD_CANCEL);
    const auto crash = WaitForPrompt(Text(kCrashText), Seconds(20));
    ASSERT_TRUE(crash);
    Answer(*crash, IDC_OSD_OK);
    ASSERT_TRUE(WaitForHostStarts(2, Seconds(20)));
    // Cancel ends nothing from the list, so the sleeper outlives the crash restart.
    EXPECT_TRUE(IsRunning(running));  // the stop list was cancelled
}

TEST_F(Watchpost, ASecondMonitorEndsAndLeavesTheFirstAlone) {
    StartMonitor();
    // The first monitor must hold the pipe before the second starts, or the two could race for it.
    ASSERT_TRUE(WaitForDebugOutput("###Create MornitorPipe successfully.###", Seconds(10)));
    const int first = monitor_;
    const int second = StartMonitor();
    // The second monitor cannot create the pipe (see the second StartPipe in pipe_commands_test)
    // and exits with 0.
    EXPECT_EQ(WaitForExit(second, Seconds(20)), 0);
    // StartMonitor left the second pid in monitor_. Putting the first one back makes the later
    // helpers watch the surviving monitor.
    monitor_ = first;
    EXPECT_TRUE(IsRunning(first));
    StartHostAndWaitUntilSeen();
    TellHost("pipe msgNormal");
    EXPECT_TRUE(WaitForDebugOutput("m_data:msgNormal", Seconds(10)));
}

TEST_F(Watchpost, VersionShowsItsBoxAndTheMonitorGoesOn) {
    StartMonitor({"-VERSION"});
    const auto box = WaitForPrompt("Watchpost Version : Watchpost-V-0.2", Seconds(20));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, "Info");
    // The version box comes before the pipe is created. The pipe line appears only after the box
    // is answered.
    EXPECT_EQ(DebugOutput().find("###Create MornitorPipe"), std::string::npos);
    Answer(*box, box->defaultButton);
    EXPECT_TRUE(WaitForDebugOutput("###Create MornitorPipe successfully.###", Seconds(10)));
    StartHostAndWaitUntilSeen();
}

}  // namespace
}  // namespace monitor_e2e
