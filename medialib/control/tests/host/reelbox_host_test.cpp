// The control in its host process (standins/reelbox_host), in a fresh root:
// the debug log and its switch, the engine thread's id sent once to the
// vendor list window, and a clean destruction that leaves the bus.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mls/settings/profile_write.h"
#include "mls/settings/setting.h"
#include "platform/codepage.h"
#include "platform/paths.h"

using namespace plat;

namespace {

// The host's output lines, stdout and stderr merged, and its exit code; the code stays -1 when
// popen fails or the host did not exit normally.
struct HostRun {
    std::vector<std::string> lines;
    int exitCode = -1;
};

// Runs REELBOX_HOST with the given commands, reads every line with its trailing '\n' removed, and
// waits for the host in pclose.
HostRun RunHost(const std::string& commands) {
    HostRun run;
    FILE* pipe = popen((std::string(REELBOX_HOST) + " " + commands + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        run.lines.push_back(line);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// rfind(prefix, 0) == 0 tests whether the line starts with prefix.
size_t CountPrefix(const HostRun& run, const std::string& prefix) {
    size_t count = 0;
    for (const std::string& line : run.lines) {
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

// Returns "<missing>" when the log cannot be opened, so a missing log differs from one that was
// made and left empty.
std::string DebugLog() {
    theSetting.Init();
    const auto path = ToNativePathW(theSetting.m_strDataFolder + u"\\orv_reelbox_log.txt");
    std::ifstream in(path.value_or(""), std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    std::stringstream all;
    all << in.rdbuf();
    return AnsiToUtf8(all.str());
}

std::string Joined(const HostRun& run) {
    std::string all;
    for (const std::string& line : run.lines) {
        all += line + "\n";
    }
    return all;
}

// Without EnableLog, the host still sends exactly one line starting "copydata list 2924 ", and the
// log file exists but is empty.
TEST(ReelboxHost, WithoutTheSwitchTheLogIsMadeAndStaysEmpty) {
    const HostRun run = RunHost("copydata:2241 wait:100");
    ASSERT_EQ(run.exitCode, 0) << Joined(run);
    EXPECT_EQ(CountPrefix(run, "copydata list 2924 "), 1u) << Joined(run);
    EXPECT_EQ(DebugLog(), "");
}

TEST(ReelboxHost, WithTheSwitchPlayNextIsLogged) {
    theSetting.Init();
    // The switch is written into Reelbox.ini before the host starts, so the host reads it at
    // startup; the log then holds exactly the two lines shown, each ending in CRLF.
    WriteProfileString(u"Debug", u"EnableLog", u"1", u"Reelbox.ini");
    const HostRun run = RunHost("copydata:2241 wait:100");
    ASSERT_EQ(run.exitCode, 0) << Joined(run);
    EXPECT_EQ(DebugLog(),
              "[PLAY_NEXT] 收到WM_LIST_PLAY_NEXT消息。\r\n"
              "[PLAY_NEXT] OnPlayNext失败， 原因：!m_LastPlayItem.hLastPlayItem && "
              "!m_LastPlayItem.pItemData\r\n");
}

// Checks that the bus name is taken, that "destroyed" is followed at once by "bus reelbox free",
// and that no "error" appears anywhere in the output.
TEST(ReelboxHost, DestroyingTheControlLeavesTheBusAndEndsCleanly) {
    const HostRun run = RunHost(
        "bus:reelbox \"login:uid=abc&level=3\" copydata:2248 copydata:2244 "
        "resize:400x300 wait:100 destroy bus:reelbox");
    ASSERT_EQ(run.exitCode, 0) << Joined(run);
    const std::string all = Joined(run);
    EXPECT_NE(all.find("bus reelbox taken\n"), std::string::npos) << all;
    EXPECT_NE(all.find("destroyed\nbus reelbox free\n"), std::string::npos) << all;
    EXPECT_EQ(all.find("error"), std::string::npos) << all;
}

}  // namespace
