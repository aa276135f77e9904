// The demo's camera: watches the updaters running from one executable file
// through the automation interface and saves a PNG of each of their dialogs
// whenever its texts change, and of a dialog that stays up every second (so
// the progress bar is seen moving). On an X display it also saves what the
// server's screen shows at that moment (screen-NN.png). Ends when told
// (SIGTERM).
//
//   skylift_demo_watch <Skylift.exe path> <picture folder>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "updater_watch.h"

namespace fs = std::filesystem;

namespace {

volatile sig_atomic_t g_quit = 0;
void OnSignal(int) {
    g_quit = 1;
}

struct Seen {
    std::vector<std::string> texts;
    std::chrono::steady_clock::time_point saved;
    std::string picture;  // bytes of the last picture kept
};

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <Skylift.exe> <folder>\n", argv[0]);
        return 2;
    }
    const fs::path updater = fs::absolute(argv[1]);
    const fs::path folder = argv[2];
    fs::create_directories(folder);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    e2e::AutomationByPid connections;
    std::error_code ec;
    std::map<std::pair<int, uint32_t>, Seen> seen;
    int count = 0;
    while (g_quit == 0) {
        for (int pid : e2e::ProcessesOf(updater)) {
            plat::ui::Automation* automation = e2e::ConnectionTo(connections, pid);
            if (automation == nullptr) {
                continue;
            }
            for (const plat::ui::WindowInfo& window : automation->ListWindows()) {
                const std::vector<std::string> texts = e2e::ShownTexts(window);
                const std::pair<int, uint32_t> key{pid, window.hwnd.value};
                if (!window.visible || texts.empty()) {
                    seen.erase(key);
                    continue;
                }
                const auto now = std::chrono::steady_clock::now();
                auto found = seen.find(key);
                const bool changed = found == seen.end() || found->second.texts != texts;
                if (!changed && now - found->second.saved < std::chrono::seconds(1)) {
                    continue;
                }
                // A picture like the last one of the window is not kept.
                const fs::path scratch = folder / ".next.png";
                if (!automation->SaveWindowPng(window.hwnd, scratch.string())) {
                    continue;
                }
                std::string picture = ReadBytes(scratch);
                if (found != seen.end() && found->second.picture == picture) {
                    found->second.saved = now;
                    fs::remove(scratch, ec);
                    continue;
                }
                char name[64];
                std::snprintf(name, sizeof(name), "dialog-%02d.png", ++count);
                fs::rename(scratch, folder / name, ec);
                // The same moment as the X server shows it (not on a headless display).
                char screen[64];
                std::snprintf(screen, sizeof(screen), "screen-%02d.png", count);
                const bool onServer = plat::ui::SaveDisplayPng((folder / screen).string());
                std::ofstream(folder / "dialogs.txt", std::ios::app)
                    << name << (onServer ? std::string(" ") + screen : std::string()) << '\t'
                    << (texts.size() > 1 ? texts[1] : texts[0]) << '\n';
                seen[key] = Seen{texts, now, std::move(picture)};
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}
