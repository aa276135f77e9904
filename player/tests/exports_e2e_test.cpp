// The two libraries in the stand-in host, real processes in the test's root.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "deck_test_support.h"
#include "host_scenario.h"
#include "platform/process.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

// Each suffix follows the build's word to make one export name, so "Castdeck" gives "CastdeckShow"
// through "CastdeckSetLocalizeStringPath". With the three "is" names added later, a build has 24
// expected exports.
constexpr const char* kExportSuffixes[] = {"Show",
                                           "Destroy",
                                           "Stop",
                                           "Play",
                                           "ShowWindow",
                                           "SetPos",
                                           "GetWndHandle",
                                           "GetParentHandle",
                                           "SetChannel",
                                           "EPGInit",
                                           "EPGShow",
                                           "EPGReSetPos",
                                           "EPGHide",
                                           "RegisterCallBackGetState",
                                           "RegisterCallBackSetState",
                                           "RegisterCallBackGetEPG",
                                           "ShowOSDWindow",
                                           "IsOCXRegisted",
                                           "InitMsgVctor",
                                           "InitManagerVctor",
                                           "SetLocalizeStringPath"};

// Builds the exact set of names one library must export. Because it is a set, the comparison with
// the symbol listing ignores order.
std::set<std::string> ExpectedExports(const std::string& word) {
    std::set<std::string> names;
    for (const char* suffix : kExportSuffixes) {
        names.insert(word + suffix);
    }
    for (const char* suffix : {"Msg", "Playing", "Visible"}) {
        names.insert("is" + word + suffix);
    }
    return names;
}

// Lists a shared library's defined dynamic symbols by running nm and keeping the last
// blank-separated field of each output line. For a line such as "0000000000001234 T TunedeckShow"
// the name kept is "TunedeckShow". If the pipe cannot be opened, the set comes back empty and the
// equality check fails.
std::set<std::string> DefinedDynamicSymbols(const std::string& library) {
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        // Trailing newline and blanks are stripped first; otherwise the last field would be empty
        // and rfind would land on the trailing blank.
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        // A line with no blank left after trimming adds no name.
        const size_t blank = text.rfind(' ');
        if (blank != std::string::npos) {
            names.insert(text.substr(blank + 1));
        }
    }
    pclose(pipe);
    return names;
}

// Both libraries are checked with exact set equality, so one missing export or any extra defined
// symbol fails the test.
TEST(DeckExportsTest, EachBuildExportsExactlyItsNames) {
    for (const std::string word : {"Tunedeck", "Castdeck"}) {
        EXPECT_EQ(DefinedDynamicSymbols(BinFolder() + "/" + word + ".dll"), ExpectedExports(word));
    }
}

// No view is running here. Calls that need a view answer -1, while handle queries, registrations
// and table setup answer 0. The string-path call answers -1 because its file does not exist. The
// same table is run against both builds.
TEST_F(HostScenario, EveryExportWithoutAViewAnswersAsNoView) {
    for (const std::string word : {"Tunedeck", "Castdeck"}) {
        const std::string is = "is" + word;
        struct Case {
            std::string call;
            long long result;
        } const cases[] = {
            {word + "Show 0 news -", -1},  // no parent
            {word + "Destroy", -1},
            {word + "Stop", -1},
            {word + "Play http://vod.example/v", -1},
            {word + "ShowWindow 5", -1},
            {word + "SetPos", -1},
            {word + "SetPos 0 0 100 100", -1},
            {word + "GetWndHandle", 0},
            {word + "GetParentHandle", 0},
            {word + "SetChannel CCTV-5", 0},
            {word + "EPGInit guide 5", -1},
            {word + "EPGShow guide 5", -1},
            {word + "EPGReSetPos", -1},
            {word + "EPGHide", -1},
            {word + "RegisterCallBackGetState host", 0},
            {word + "RegisterCallBackSetState -", 0},
            {word + "RegisterCallBackGetEPG host", 0},
            {word + "ShowOSDWindow 0", 0},
            {word + "IsOCXRegisted", 0},
            {word + "InitMsgVctor", 0},
            {word + "InitManagerVctor", 0},
            {word + "SetLocalizeStringPath " + (root_ / "missing.xml").string(), -1},
            {is + "Msg 260 87", 1},  // Alt+W
            {is + "Msg 256 72", 0},
            {is + "Playing", 0},
            {is + "Visible", 0},
        };
        // Expect issues each call in the host and compares the answer it reports with the expected
        // number.
        for (const Case& c : cases) {
            Expect(c.call, c.result);
        }
    }
}

// The folder is created under its UTF-8 name but handed to the library as the ANSI bytes of the
// same name. Loading can only succeed if the library converts the path from the ANSI code page
// before opening the file.
TEST_F(HostScenario, LanguageFileLoadsFromAnAnsiPathAndKeepsEarlierTexts) {
    // A folder named in Chinese, handed over in the ANSI code page (GBK).
    const fs::path folder = root_ / "\xE8\xAF\xAD\xE8\xA8\x80";  // "语言"
    fs::create_directories(folder);
    // Both files define id 70047, and b.xml also adds id 1. A second load therefore meets a text
    // already loaded by the first.
    std::ofstream(folder / "a.xml") << "<strings><string id=\"70047\">Arial</string></strings>";
    std::ofstream(folder / "b.xml")
        << "<strings><string id=\"70047\">Other</string><string id=\"1\">x</string></strings>";
    // The same folder as above, spelled in the ANSI code page.
    const std::string ansiFolder = root_.string() + "/\xD3\xEF\xD1\xD4";
    Expect("TunedeckSetLocalizeStringPath " + ansiFolder + "/a.xml", 0);
    Expect("TunedeckSetLocalizeStringPath " + ansiFolder + "/b.xml", 0);
    // A missing file in an existing folder still answers -1, this time through the other build.
    Expect("CastdeckSetLocalizeStringPath " + ansiFolder + "/missing.xml", -1);
}

// Show blocks until its view closes, so it is sent with Tell and not awaited. The check is on the
// control's log instead.
TEST_F(HostScenario, ShowRunsUntilClosedFromAnotherThreadOrProcess) {
    Tell("call TunedeckShow main news http://vod.example/v?dur=100");
    // The play sequence, in one run: stop, the five properties, the address,
    // play (the volume windows hand the host's volume to the control around it).
    const std::vector<std::string> play = {"7 method",
                                           "20 put BOOL:0",
                                           "2 put BOOL:0",
                                           "25 put BOOL:0",
                                           "32 put BOOL:0",
                                           "44 put BOOL:-1",
                                           "1 put BSTR:http://vod.example/v?dur=100",
                                           "6 method"};
    // std::search only matches the play sequence as one consecutive run, so any other control call
    // between these lines fails the check.
    const auto played = [&] {
        const std::vector<std::string> log = VireonLog();
        return std::search(log.begin(), log.end(), play.begin(), play.end()) != log.end();
    };
    std::string calls;
    // The control log is turned into text only for the failure message.
    EXPECT_TRUE(PumpUntil(played, kWaitMs)) << HostLog() << [&] {
        for (const std::string& line : VireonLog()) {
            calls += line + "\n";
        }
        return "control calls:\n" + calls;
    }();

    // Commands sent while the view runs are carried out inside its loop.
    Expect("isTunedeckPlaying", 1);
    Expect("isTunedeckVisible", 1);
    Expect("isCastdeckPlaying", 0);  // the other library's state is its own
    Expect("TunedeckGetWndHandle", 1);
    Expect("TunedeckGetParentHandle", -2);
    // Only one view may exist at a time, so a second Show answers -1 at once. A Show with parent 0
    // answers -1 as it did with no view.
    Expect("TunedeckShow main news -", -1);  // one view at a time
    Expect("CastdeckShow 0 news -", -1);
    // Destroy runs on another host thread and answers 0. The blocked Show then returns 0 as well.
    Tell("call-thread TunedeckDestroy");
    EXPECT_TRUE(WaitLogged("result TunedeckDestroy 0"));
    ASSERT_TRUE(WaitLogged("result TunedeckShow 0"));
    Expect("TunedeckGetWndHandle", 0);
    Expect("isTunedeckPlaying", 0);

    // A second view; a close event from another process ends it.
    Tell("call TunedeckShow main news http://vod.example/v?dur=100");
    Expect("isTunedeckPlaying", 1);
    // A close event sent on this queue from a separate process ends the running view. The wait
    // asks for the second "result TunedeckShow 0", since the first view already logged one.
    EXPECT_EQ(SendFromAnotherProcess("CASTDECK_QUEUE", {"10000:1"}), 0);
    EXPECT_TRUE(WaitLogged("result TunedeckShow 0", 2));
    Expect("isTunedeckPlaying", 0);
}

TEST_F(HostScenario, OtherThreadsReachTheViewAndGetTheNoViewAnswerWhileItCloses) {
    // From another thread the exports act on the running view as on its own.
    Tell("call TunedeckShow main news http://vod.example/v?dur=100");
    Expect("isTunedeckPlaying", 1);
    for (const auto& [call, result] :
         std::vector<std::pair<std::string, int>>{{"TunedeckGetWndHandle", 1},
                                                  {"TunedeckGetParentHandle", -2},
                                                  {"TunedeckSetPos", 0},
                                                  {"TunedeckEPGShow - 5", 0},
                                                  {"TunedeckEPGHide", 0}}) {
        const std::string name = call.substr(0, call.find(' '));
        const std::string event = "result " + name + " " + std::to_string(result);
        // Counting earlier results first makes the wait accept only the answer to this call, not
        // an identical line logged before.
        const size_t before = CountLogged(event);
        Tell("call-thread " + call);
        EXPECT_TRUE(WaitLogged(event, before + 1)) << call << "\n" << HostLog();
    }
    Tell("call-thread TunedeckDestroy");
    ASSERT_TRUE(WaitLogged("result TunedeckShow 0")) << HostLog();

    // Host threads keep calling while a view closes, twice: the host lives
    // on and every caller finishes.
    const char* calls[] = {"TunedeckStop",
                           "TunedeckSetPos",
                           "TunedeckSetPos 0 0 320 200",
                           "TunedeckPlay http://vod.example/w?dur=50",
                           "TunedeckEPGShow - 5",
                           "TunedeckEPGHide",
                           "TunedeckShowWindow 5",
                           "isTunedeckVisible",
                           "TunedeckGetParentHandle"};
    // Round counts the Show results expected so far. It starts at 1 for the view closed above, so
    // the first pass waits for the second result.
    size_t round = 1;
    for (int pass = 0; pass < 2; ++pass) {
        ++round;
        Tell("call TunedeckShow main news http://vod.example/v?dur=100");
        Expect("isTunedeckPlaying", 1);
        // The close waits behind the calls sent meanwhile, so they meet the
        // view running, closing and gone.
        for (const char* call : calls) {
            // Every caller thread is started before the Destroy, so their repeated calls overlap
            // the view while it runs, while it closes and after it is gone.
            Tell(std::string("call-repeat 10 ") + call);
        }
        Tell("call-repeat 5 TunedeckDestroy");
        ASSERT_TRUE(WaitLogged("result TunedeckShow 0", round)) << HostLog();
        for (const char* call : calls) {
            const std::string name = std::string(call).substr(0, std::string(call).find(' '));
            // TunedeckSetPos appears twice in the list, once with arguments and once without, so
            // it logs twice as many completions. For example, in the second pass round is 3, so
            // SetPos needs 4 lines and every other call needs 2.
            EXPECT_TRUE(WaitLogged("repeated " + name + " 10",
                                   (name == "TunedeckSetPos" ? 2 : 1) * (round - 1)))
                << call << "\n"
                << HostLog();
        }
    }
    // After both passes no view remains, and the exports answer as in the no-view table.
    Expect("isTunedeckPlaying", 0);
    Expect("TunedeckStop", -1);
}

}  // namespace
