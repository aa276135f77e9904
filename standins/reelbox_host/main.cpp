// reelbox_host: the player package's side of the media-library control,
// for tests and demos.
//
//   reelbox_host [--width W --height H] [COMMAND...]   runs the commands
//   reelbox_host --demo DIR                            runs the demo scenes
//                      (saving their pictures into DIR, made if missing;
//                      without VXT_ROOT the control's files live in a fresh
//                      temporary root, so a second run starts as the first)
//
// Commands (one argument each, "name:value"; also read from standard input
// with --stdin, one per line):
//   keyword:TEXT       writes the Keyword property
//   addmedia:PATH      SetAddMedia(PATH, "", "")
//   common:N           CommonInterface(N, 0, 0, "", "")
//   copydata:CODE      a data-copy command without data (2241, 2244, 2248)
//   login:TEXT         data-copy 2243 with TEXT in UTF-16
//   drop:PATH          drops a file on the tree window
//   resize:WxH         resizes the control
//   wait:MS            handles messages for MS milliseconds (virtual time
//                      under VXT_CLOCK=manual)
//   widths             logs the widths of the tree's two columns
//   layout             logs the tree, tool bar and info bar rectangles
//   rows               logs the rows' texts
//   bus:NAME           logs whether NAME is registered on the bus
//   snapshot:PATH      saves the frame as PNG
//   destroy            destroys the control
//   mediafolder:DIR    writes the local media demo's files into DIR and
//                      registers the video types' icons
//   click:ROW, dblclick:ROW, rclick:ROW   clicks the tree row showing ROW
//   answer:ID          the next pop-up menu or dialog is answered
//                      with ID (hex) after its texts are logged
//   deletefile:PATH    deletes a file
//   waitrow:ROW        handles messages until a row shows ROW (20 s)
//   drawnrows          logs the rows the tree drew ("drawnrows a|b|c")
// Every line the host logs goes to standard output.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "host_scenes.h"
#include "reelbox_host.h"

using namespace reelbox_host;

namespace {

// The demo's folder for pictures, and a root of its own unless one is set:
// downloads and local media left by an earlier run would change its scenes.
bool PrepareDemo(const std::string& pictures) {
    std::error_code error;
    std::filesystem::create_directories(pictures, error);
    if (error) {
        std::fprintf(stderr, "reelbox_host: cannot create %s: %s\n", pictures.c_str(),
                     error.message().c_str());
        return false;
    }
    const char* root = getenv("VXT_ROOT");
    if (root != nullptr && *root != '\0') {
        return true;
    }
    std::string fresh = (std::filesystem::temp_directory_path() / "reelbox-demo-XXXXXX").string();
    if (mkdtemp(fresh.data()) == nullptr) {
        std::perror("reelbox_host: demo root");
        return false;
    }
    setenv("VXT_ROOT", fresh.c_str(), 1);
    std::printf("root %s\n", fresh.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 300;
    int height = 480;
    std::string demo;
    bool fromStdin = false;
    std::vector<std::string> commands;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--demo" && i + 1 < argc) {
            demo = argv[++i];
        } else if (arg == "--width" && i + 1 < argc) {
            width = std::atoi(argv[++i]);
        } else if (arg == "--height" && i + 1 < argc) {
            height = std::atoi(argv[++i]);
        } else if (arg == "--stdin") {
            fromStdin = true;
        } else {
            commands.push_back(arg);
        }
    }
    if (!demo.empty() && !PrepareDemo(demo)) {
        return 1;
    }
    ReelboxHost host([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    if (!host.Start(width, height)) {
        return 1;
    }
    host.Wait(100);
    if (!demo.empty()) {
        bool ok = true;
        for (const DemoScene& scene : DemoScenes()) {
            if (!scene.run(host, demo)) {
                host.Log(std::string("error scene ") + scene.name);
                ok = false;
            }
        }
        host.Stop();
        return ok ? 0 : 1;
    }
    for (const std::string& command : commands) {
        if (!RunCommand(host, command)) {
            host.Log("error command " + command);
            host.Stop();
            return 2;
        }
    }
    if (fromStdin) {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && !RunCommand(host, line)) {
                host.Log("error command " + line);
            }
        }
    }
    host.Stop();
    host.Log("stopped");
    return 0;
}
