/*
 * Helpers shared by the player tests. They give the deck flavour, find the folder of the running
 * test program, register fake player libraries from the build with their call logs placed through
 * environment variables, and read or clear those logs. They also pump window messages until a
 * condition holds or a timeout passes, run the queue sender as a child process, and build solid
 * images. At the end comes CoveringOsdWindow's rectangle rule.
 */
#include "deck_test_support.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "deck_flavour.h"
#include "platform/com/server.h"
#include "platform/library.h"
#include "platform/ui/message.h"

namespace fs = std::filesystem;

// The shared code's flavour inside the test programs.
const DeckFlavour& ThisDeck() {
    // Built once, on first use, and shared by every caller.
    static const DeckFlavour flavour{"Testdeck", "language\\Chinese (Simple)\\strings.xml",
                                     "VIREON.VireonCtrl.1", true};
    return flavour;
}

namespace {

// The log sits under VXT_ROOT, or under /tmp when that variable is unset.
std::string VireonLogPath() {
    const char* root = std::getenv("VXT_ROOT");
    return std::string(root != nullptr ? root : "/tmp") + "/vireon-calls.log";
}

}  // namespace

// Reads the /proc/self/exe link, so this relies on a Linux-style /proc.
std::string BinFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().string();
}

// Loads the library relative to the program's folder and calls its DllRegisterServer when it
// exports one. It always frees the library. The result is false when the library does not load or
// the export is missing, and it ignores what the registration itself returned.
bool RegisterFromBuild(const std::string& relativePath) {
    const plat::LibraryHandle library = plat::LoadLibrary(BinFolder() + "/" + relativePath);
    if (library == nullptr) {
        return false;
    }
    auto registerServer = reinterpret_cast<plat::com::DllRegisterServerFunction>(
        plat::GetProcAddress(library, "DllRegisterServer"));
    if (registerServer != nullptr) {
        registerServer();  // its result may say only that a log is missing
    }
    plat::FreeLibrary(library);
    return registerServer != nullptr;
}

bool RegisterFakeVireon() {
    // The log path is put in the environment before the library is loaded, overwriting any earlier
    // value.
    setenv("VXT_VIREON_LOG", VireonLogPath().c_str(), 1);
    return RegisterFromBuild("vendor_player/Vireon.dll");
}

std::string QurtLogPath() {
    const char* root = std::getenv("VXT_ROOT");
    return std::string(root != nullptr ? root : "/tmp") + "/qurt-calls.log";
}

bool RegisterFakeQurt() {
    setenv("VXT_QURT_LOG", QurtLogPath().c_str(), 1);
    // The second library is registered only if the first one succeeded.
    return RegisterFromBuild("online_player/Quba_Qurt.dll") &&
           RegisterFromBuild("online_player/QurtPlayer.ocx");
}

std::vector<std::string> QurtLog() {
    return FileLines(QurtLogPath());
}

void ClearQurtLog() {
    // Opening with truncation empties the log, or creates it if it is missing. The stream closes
    // at once.
    std::ofstream(QurtLogPath(), std::ios::trunc);
}

std::vector<std::string> VireonLog() {
    return FileLines(VireonLogPath());
}

void ClearVireonLog() {
    std::ofstream(VireonLogPath(), std::ios::trunc);
}

// Each turn dispatches every message waiting for this thread, then checks done, then checks the
// deadline. A timeout of 0 still gives one full drain and one check. Because the condition is
// checked right after dispatch, a close handled in this turn counts at once.
bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        plat::ui::Msg msg;
        while (plat::ui::PeekMessage(&msg, plat::ui::kNoWindow, 0, 0, plat::ui::PM_REMOVE)) {
            plat::ui::TranslateMessage(msg);
            plat::ui::DispatchMessage(msg);
        }
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Real time: tests may hold the platform clock still.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::vector<std::string> FileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Runs the sender with the queue name and the event strings as arguments, in the current
// environment, and waits for it. It returns the child's exit status, or -1 when the spawn or the
// wait fails or the child did not exit normally. The pointers in argv point into args, which must
// stay alive until the spawn.
int SendFromAnotherProcess(const std::string& name, const std::vector<std::string>& events) {
    std::vector<std::string> args = {BinFolder() + "/vxt_queue_sender", name};
    args.insert(args.end(), events.begin(), events.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Makes an image of the given size filled with a single ARGB colour.
plat::ui::Image SolidImage(int width, int height, uint32_t argb) {
    plat::ui::BitmapPtr bitmap = plat::ui::Bitmap::Create(width, height);
    bitmap->Fill(argb);
    return plat::ui::Image::FromBitmap(bitmap);
}

// The scales are the view's size over the design size. The rectangle is always the whole view, so
// Place makes this window cover its owner whatever its design size.
void CoveringOsdWindow::CalcRect(const plat::ui::Rect& view, plat::ui::Rect* out) {
    SetScales(view.Width() / kDesignWidth, view.Height() / kDesignHeight, true);
    *out = view;
    m_rect = view;
}
