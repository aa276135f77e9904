// The host stand-in loads the built library and resolves an address given on
// its command line, as the media center would.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "library_under_test.h"
#include "loopback_settings.h"
#include "page_server.h"

using namespace linkprobe_test;

namespace {

// Derives the host program's path by replacing the last path component of the library path, so
// "/build/lib/liblinkprobe.so" gives "/build/lib/linkprobe_host"; a path without '/' keeps the
// whole library path and appends "/linkprobe_host".
std::string HostProgram() {
    const std::string library = LibraryPath();
    return library.substr(0, library.rfind('/')) + "/linkprobe_host";
}

// Runs the command through the shell and collects only its standard output; `status` gets the wait
// status from pclose, and is left untouched if popen fails, which is why callers preset it to -1.
std::string RunCommand(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    // fread returns 0 at end of output, so the loop reads the whole stream in chunks of up to 4096
    // bytes.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    *status = pclose(pipe);
    return output;
}

}  // namespace

TEST(HostStandin, ResolvesTheAddressOnItsCommandLine) {
    PageServer server;
    server.Serve("/sohu_domain/n1.shtml", "<script>var vid=\"5\";</script>");
    server.Serve(
        "/sohu_playlist_host/vrs_flash.action?vid=5",
        R"({"data":{"norVid":0,"highVid":5,"superVid":0,"clipsURL":["/p/a.mp4"],"su":["s"],"x":1}})");
    server.Serve("/sohu_data_host/?prot=2&file=/p/a.mp4&new=s", "http://media.test/|1|2|K|3");
    UseLoopbackSettings(server);  // also names the file in LINKPROBE_SETTINGS
    int status = -1;
    const std::string output = RunCommand(
        HostProgram() + " --definition hd " + server.url("/sohu_domain/n1.shtml"), &status);
    // The host prints two lines, the callback's line and then the answer.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output,
              "{\"callback\":1,\"hd\":[]}\n"
              "{\"hd\":[\"http://media.test/"
              "s?key=K\"],\"video_properties\":{\"vxtlisttype\":\"sohu\"}}\n");
}

TEST(HostStandin, RefusesAMissingAddress) {
    int status = -1;
    // stderr is discarded so the complaint about the missing address stays out of the test log;
    // only the non-zero exit status is checked.
    RunCommand(HostProgram() + " 2>/dev/null", &status);
    EXPECT_NE(status, 0);
}
