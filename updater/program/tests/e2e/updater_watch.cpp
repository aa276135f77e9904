/*
 * Finds the live processes of one executable by scanning /proc, keeps one automation connection
 * per process id, and filters the texts a window draws. A watcher lists pids with ProcessesOf,
 * gets each connection through ConnectionTo, and reads windows with ShownTexts. The connection map
 * belongs to the caller, so a connection that failed to open is tried again on its next call.
 */
#include "updater_watch.h"

#include <fstream>
#include <iterator>

namespace e2e {

namespace fs = std::filesystem;

namespace {

// The state letter sits two characters after the last ')', not the first, because the command name
// in parentheses may itself contain ')' or blanks. An unreadable or short stat file counts as not
// a zombie.
bool IsZombie(const fs::path& procEntry) {
    std::ifstream in(procEntry / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

}  // namespace

std::vector<int> ProcessesOf(const fs::path& executable) {
    std::vector<int> pids;
    std::error_code ec;
    // If /proc cannot be listed, ec is set and the result is empty.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code linkError;
        // The link cannot be read for vanished processes or other users' processes; linkError then
        // leaves them out.
        std::string exe = fs::read_symlink(entry.path() / "exe", linkError).string();
        const std::string deleted = " (deleted)";
        // When the executable file was replaced or removed, the kernel appends " (deleted)" to the
        // link. Stripping it lets such a process still match the path.
        if (exe.size() > deleted.size() &&
            exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0) {
            exe.resize(exe.size() - deleted.size());
        }
        if (!linkError && fs::path(exe) == executable && !IsZombie(entry.path())) {
            pids.push_back(std::stoi(name));
        }
    }
    return pids;
}

plat::ui::Automation* ConnectionTo(AutomationByPid& connections, int pid) {
    // operator[] inserts a null entry on the first use of a pid. A failed connect leaves it null,
    // so the next call tries again.
    auto& automation = connections[pid];
    if (!automation) {
        automation = plat::ui::ConnectAutomation(static_cast<uint32_t>(pid), 1000);
    }
    return automation.get();
}

std::vector<std::string> ShownTexts(const plat::ui::WindowInfo& window) {
    std::vector<std::string> texts;
    for (const std::string& text : window.texts) {
        // Empty texts are dropped, so for a dialog the title comes first and the message second.
        if (!text.empty()) {
            texts.push_back(text);
        }
    }
    return texts;
}

}  // namespace e2e
