// The local media branch in the control's host: a scan started and stopped
// from the search row, files found in their categories, a double click that
// plays, a missing file, the host's keyword, and "locate" from the menu.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/start_recording.h"

namespace {

// Runs the host with the commands and returns its log lines.
// Message boxes answer themselves after 100 ms (their text is logged).
// `environment` goes before the program ("NAME='value' ").
std::vector<std::string> RunHost(const std::vector<std::string>& commands,
                                 const std::string& environment = {}) {
    std::string line = environment + std::string("VXT_PROMPT_ANSWER_MS=100 '") + REELBOX_HOST + "'";
    for (const std::string& command : commands) {
        line += " '" + command + "'";
    }
    line += " 2>&1";
    std::vector<std::string> log;
    FILE* out = popen(line.c_str(), "r");
    if (out == nullptr) {
        return log;
    }
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), out) != nullptr) {
        std::string text = buffer.data();
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        log.push_back(text);
    }
    EXPECT_EQ(pclose(out), 0) << "the host failed a command";
    return log;
}

bool Has(const std::vector<std::string>& log, const std::string& part) {
    for (const std::string& line : log) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The n-th "drawnrows" line's rows.
std::string Rows(const std::vector<std::string>& log, int n) {
    for (const std::string& line : log) {
        if (line.rfind("drawnrows", 0) == 0 && n-- == 0) {
            return line;
        }
    }
    return {};
}

const std::string kFolder = "C:\\Media";
const std::string kSong = kFolder + "\\邓丽君 - 月亮代表我的心.mp3";

std::vector<std::string> FoundFiles() {
    // The host's add also joins the configured playlist, which opens the
    // playlists; only then is the local branch opened.
    return {"mediafolder:" + kFolder,
            "addmedia:" + kSong,
            "waitrow:邓丽君 - 月亮代表我的心.mp3",
            "click:本地文件",
            "waitrow:邓丽君",
            "waitrow:搜索本地媒体文件",
            "click:邓丽君"};
}

TEST(LocalHost, FoundFilesSitInTheirCategoriesAndADoubleClickPlays) {
    std::vector<std::string> commands = FoundFiles();
    for (const char* c : {"drawnrows", "dblclick:邓丽君 - 月亮代表我的心.mp3", "wait:200"}) {
        commands.emplace_back(c);
    }
    const auto log = RunHost(commands);
    const std::string rows = Rows(log, 0);
    for (const char* row : {"|邓丽君|邓丽君 - 月亮代表我的心.mp3|邓丽君 - 甜蜜蜜.mp3|", "|周杰伦|",
                            "|Beyond|", "|搜索本地媒体文件"}) {
        EXPECT_NE(rows.find(row), std::string::npos) << row << " in " << rows;
    }
    EXPECT_EQ(rows.find("Beyond Band"), std::string::npos) << "the two spellings fold together";
    EXPECT_TRUE(Has(log, "copydata player 2225"));
    EXPECT_TRUE(Has(log, "copydata player 2226"));
}

TEST(LocalHost, TheKeywordFiltersByNameAndPinyin) {
    std::vector<std::string> commands = FoundFiles();
    for (const char* c :
         {"keyword:tian", "wait:800", "drawnrows", "keyword:", "wait:800", "drawnrows"}) {
        commands.emplace_back(c);
    }
    const auto log = RunHost(commands);
    const std::string filtered = Rows(log, 0);
    EXPECT_NE(filtered.find("邓丽君 - 甜蜜蜜"), std::string::npos) << filtered;
    EXPECT_NE(filtered.find("周杰伦 - 晴天"), std::string::npos) << filtered;
    EXPECT_EQ(filtered.find("月亮代表我的心"), std::string::npos) << filtered;
    EXPECT_EQ(filtered.find("搜索本地媒体文件"), std::string::npos) << filtered;
    const std::string cleared = Rows(log, 1);
    EXPECT_NE(cleared.find("搜索本地媒体文件"), std::string::npos) << cleared;
    EXPECT_NE(cleared.find("月亮代表我的心"), std::string::npos) << cleared;
}

TEST(LocalHost, AMissingFileShowsTheMessageAndDoesNotPlay) {
    std::vector<std::string> commands = FoundFiles();
    commands.push_back("deletefile:" + kSong);
    for (const char* c : {"dblclick:邓丽君 - 月亮代表我的心.mp3", "wait:300"}) {
        commands.emplace_back(c);
    }
    const auto log = RunHost(commands);
    EXPECT_TRUE(Has(log, "错误: 文件不存在！" + kSong));
    EXPECT_FALSE(Has(log, "copydata player 2225"));
}

TEST(LocalHost, TheSearchRowStartsAndStopsAScan) {
    // Enough entries that the scan is still running when it is stopped.
    for (int i = 0; i < 3000; ++i) {
        const auto native =
            plat::ToNativePathW(u"C:\\Filler\\" + plat::Utf8ToUtf16(std::to_string(i / 100)) +
                                u"\\" + plat::Utf8ToUtf16(std::to_string(i)) + u".txt");
        ASSERT_TRUE(native);
        std::filesystem::create_directories(std::filesystem::path(*native).parent_path());
        ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(*native, "", 0644));
    }
    const auto log = RunHost({"click:本地文件", "click:搜索本地媒体文件", "drawnrows",
                              "click:停止搜索媒体文件", "wait:500", "drawnrows"});
    EXPECT_NE(Rows(log, 0).find("停止搜索媒体文件"), std::string::npos) << Rows(log, 0);
    EXPECT_NE(Rows(log, 1).find("搜索本地媒体文件"), std::string::npos) << Rows(log, 1);
}

}  // namespace

namespace {

// What "定位文件" (0x10001) on a file row starts, with program starts
// recorded instead of run.
std::vector<std::string> LocateStarts(const std::vector<std::string>& before,
                                      const std::string& row) {
    const std::string record = testing::TempDir() + "locate-starts.txt";
    std::filesystem::remove(record);
    std::vector<std::string> commands = FoundFiles();
    commands.insert(commands.end(), before.begin(), before.end());
    for (const std::string& c :
         {std::string("answer:10001"), "rclick:" + row, std::string("wait:200")}) {
        commands.push_back(c);
    }
    RunHost(commands, "VXT_RECORD_STARTS='" + record + "' ");
    return plat::ReadRecordedStarts(record);
}

}  // namespace

TEST(LocalHost, LocateOpensTheFileBrowserOnAFileThatIsThere) {
    // The shell's "open" takes its parameters in the ANSI code page.
    EXPECT_EQ(LocateStarts({}, "邓丽君 - 月亮代表我的心.mp3"),
              std::vector<std::string>{"open\texplorer.exe\t" +
                                       plat::Utf16ToAnsi(u"/select, " + plat::Utf8ToUtf16(kSong))});
    // Gone from the disk: nothing to show, nothing started.
    EXPECT_TRUE(LocateStarts({"deletefile:" + kSong}, "邓丽君 - 月亮代表我的心.mp3").empty());
}
