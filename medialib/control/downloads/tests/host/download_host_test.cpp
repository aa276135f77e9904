// The host stand-in's downloads scene as a program of its own: the control
// registered and created in the host, the stand-in engine reporting a new
// download (1075 with a non-zero lParam), a download to play at once (1076)
// and its end; the host's windows log what the control sends them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string ProgramFolder() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self(path, length > 0 ? static_cast<size_t>(length) : 0);
    return self.substr(0, self.rfind('/'));
}

// Runs the host's demo into `folder`; its log lines and its exit status.
std::vector<std::string> RunDemo(const std::string& folder, int* status) {
    const std::string command = "'" + ProgramFolder() + "/reelbox_host' --demo '" + folder + "'";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *status = -1;
        return lines;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        lines.push_back(text);
    }
    *status = pclose(pipe);
    return lines;
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<size_t>(
        std::find_if(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }) -
        lines.begin());
}

TEST(DownloadHost, TheEngineReportsStartPlayAndFinishDownloadsInTheHost) {
    const std::string folder = std::string(std::getenv("VXT_ROOT")) + "/demo";
    std::filesystem::create_directories(folder);
    int status = 0;
    const std::vector<std::string> log = RunDemo(folder, &status);
    std::string errors;
    for (const std::string& line : log) {
        if (line.rfind("error", 0) == 0) {
            errors += line + "\n";
        }
    }
    ASSERT_EQ(status, 0) << errors;
    auto has = [&](const std::string& prefix) { return IndexOf(log, prefix) < log.size(); };

    // The new download (1075, lParam 1): started, the list window told, the event fired.
    EXPECT_TRUE(
        has("engine PlayURL(1,bt://demo/yi?URLAction=51&SaveDir=C:\\OrvDownload&"
            "SaveFileName=电视剧：山海 第1集.rmvb,0)"));
    EXPECT_TRUE(has("copydata list 2925 0"));
    EXPECT_TRUE(has("event MLEvent 0 0 0"));
    // The download to play (1076): the engine thread's id, then the address.
    const size_t engineId = IndexOf(log, "copydata player 2924 ");
    const size_t address = IndexOf(log, "copydata player 2225 80 bt://demo/bing?URLAction=55&");
    ASSERT_LT(address, log.size());
    EXPECT_LT(engineId, address);
    // Its end started the next stopped download: the first one, again.
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "engine PlayURL(1,bt://demo/jia?URLAction=51&SaveDir=C:\\OrvDownload&"
                         "SaveFileName=纪录片：长江.rmvb,0)"),
              2);
    EXPECT_TRUE(std::filesystem::exists(folder + "/downloads.png"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/downloads-finished.png"));
}

}  // namespace
