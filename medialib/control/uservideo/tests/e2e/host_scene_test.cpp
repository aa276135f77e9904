// The whole way through the real control: reelbox_host loads Reelbox.OCX
// in a fresh root, the user-video scene logs in, the stand-in client
// (clipcore.dll) lists three unfinished uploads (two uploading, one failed,
// one paused) and two finished ones, one finishes at the first poll, a
// queue row opens, and another user's login tears the branch down.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ProgramFolder() {
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    const std::string exe(path.data(), n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.find_last_of('/'));
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

TEST(UserVideoHost, LoginListPollAndUserChange) {
    const std::filesystem::path root = std::getenv("VXT_ROOT");
    const std::filesystem::path pictures = root / "pictures";
    std::filesystem::create_directories(pictures);
    const std::string command = "cd '" + root.string() + "' && '" + ProgramFolder() +
                                "/reelbox_host' --demo '" + pictures.string() + "' > '" +
                                (root / "host.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << Read(root / "host.log");
    const std::string host = Read(root / "host.log");
    EXPECT_NE(host.find("saved " + (pictures / "uservideo.png").string()), std::string::npos);
    EXPECT_NE(host.find("user changed"), std::string::npos);
    EXPECT_TRUE(std::filesystem::file_size(pictures / "uservideo.png") > 0);

    const std::string client = Read(root / "standins" / "clipcore" / "log");
    // Two logins, two starts of the client; the first user's is stopped.
    EXPECT_EQ(Count(client, "initialize begin"), 2u);
    EXPECT_EQ(Count(client, "uninitialize"), 1u);
    EXPECT_LT(client.find("uninitialize"), client.rfind("initialize begin"));
    // The list asked for at each build; only the two uploading rows
    // restarted (the second build may still be on its way when the host
    // ends).
    const std::string first = client.substr(0, client.find("uninitialize"));
    EXPECT_EQ(Count(first, "type 7 subtype 6 length 0 posted"), 1u);
    EXPECT_EQ(Count(first, "command 1 C:\\videos\\morning.mp4"), 1u);
    EXPECT_EQ(Count(first, "command 1 C:\\videos\\harbour.mp4"), 1u);
    EXPECT_EQ(client.find("party.mp4"), std::string::npos);
    EXPECT_EQ(client.find("trail.mp4"), std::string::npos);
    // The progress polls ran (the queue was open).
    EXPECT_GE(Count(first, "type 5 subtype 6"), 1u);
}

}  // namespace
