// The playlists and charts in the real control, hosted by the player
// package's stand-in: its demo lays playlist and catalogue files into this
// test's root, plays an entry of the configured playlist, opens the tool
// bar's mode menu and the charts, and saves the pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string RunDemo(const std::string& folder) {
    const std::string command = std::string(REELBOX_HOST) + " --demo " + folder + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        pclose(pipe);
    }
    return output;
}

TEST(PlaylistHost, AnEntryPlaysAndTheChartsFillFromTheCatalogue) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("playlist-host-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string log = RunDemo(folder.string());
    // The double-clicked entry went to the player: its path, then the end.
    EXPECT_NE(log.find("copydata player 2225"), std::string::npos) << log;
    EXPECT_NE(log.find("Temp\\Demo\\稻香.mp3"), std::string::npos) << log;
    EXPECT_NE(log.find("copydata player 2226"), std::string::npos) << log;
    for (const char* picture : {"playlists.png", "charts.png", "charts-waiting.png"}) {
        EXPECT_NE(log.find(std::string("saved ") + (folder / picture).string()), std::string::npos)
            << picture << "\n"
            << log;
        EXPECT_GT(std::filesystem::file_size(folder / picture), 1000u) << picture;
    }
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    std::filesystem::remove_all(folder);
}

}  // namespace
