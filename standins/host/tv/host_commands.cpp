/*
 * Turns one text command into an action of the host program. Split breaks a line into verb and
 * argument. RunCommand looks the verb up in the kVerbs table, logs the line before running it, and
 * then logs a failure or an unknown verb. Key combos are parsed into modifiers and a virtual key
 * and pressed through the automation interface, while pipe text goes over a fresh pipe connection
 * each time. ScriptForStart fetches and splits a script from the environment, and IsScriptPause
 * picks out its sleep lines.
 */
#include "host_commands.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "host_log.h"
#include "host_player.h"
#include "host_window.h"
#include "platform/named_pipe.h"
#include "platform/process.h"
#include "platform/ui/automation.h"
#include "platform/ui/window.h"

namespace ui = plat::ui;

namespace host {
namespace {

constexpr uint32_t kPipeTimeoutMs = 2000;

struct Line {
    std::string_view verb;
    std::string_view argument;
};

// Trailing carriage returns and blanks are trimmed; the verb ends at the first blank and the rest,
// blanks included, is the argument, so "keys g shift+g" gives verb "keys" and argument "g
// shift+g".
Line Split(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.remove_suffix(1);
    }
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
        return {line, {}};
    }
    return {line.substr(0, blank), line.substr(blank + 1)};
}

std::optional<unsigned> Number(std::string_view text) {
    // At most nine digits, so the value always fits an unsigned; signs, blanks and empty text are
    // rejected.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return static_cast<unsigned>(std::strtoul(std::string(text).c_str(), nullptr, 10));
}

// Real time: the host stands in for another program, whatever clock the
// processes under test run on.
void RealSleep(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool SendToPipe(std::string_view text) {
    plat::PipeStatus status = plat::PipeStatus::Failed;
    // Connects anew for each command and waits up to 2 s for the pipe; the result is true only
    // when the connection was made and the whole write succeeded.
    auto client = plat::NamedPipeClient::Connect(kMonitorPipe, kPipeTimeoutMs,
                                                 plat::PipeAccess::Inbound, &status);
    return client && client->Write(text.data(), text.size()) == plat::PipeStatus::Ok;
}

std::optional<ui::VirtualKey> KeyNamed(std::string_view name) {
    if (name.size() == 1 &&
        ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9'))) {
        // Letters map to their upper-case character code and digits to their own, as virtual key
        // codes do; "f" alone is the letter F.
        return static_cast<ui::VirtualKey>(name[0] >= 'a' ? name[0] - 'a' + 'A' : name[0]);
    }
    if (name.size() >= 2 && name[0] == 'f') {
        // "f1" to "f12" map onto consecutive codes from VK_F1; "f0" and "f13" are not keys.
        if (const std::optional<unsigned> n = Number(name.substr(1)); n && *n >= 1 && *n <= 12) {
            return ui::VK_F1 + *n - 1;
        }
    }
    if (name == "enter") {
        return ui::VK_RETURN;
    }
    if (name == "esc") {
        return ui::VK_ESCAPE;
    }
    if (name == "space") {
        return ui::VK_SPACE;
    }
    return std::nullopt;
}

// "shift+alt+f3": modifiers, then one key.
bool PressCombo(std::string_view combo) {
    ui::KeyModifiers modifiers = ui::KeyModifiers::None;
    for (;;) {
        const size_t plus = combo.find('+');
        const std::string_view part = combo.substr(0, plus);
        // The last part is the key and every earlier part must be a modifier; "ctrl+" fails
        // because its key part is empty.
        if (plus == std::string_view::npos) {
            const std::optional<ui::VirtualKey> key = KeyNamed(part);
            return key && ui::LocalAutomation()->PressKey(*key, modifiers);
        }
        if (part == "shift") {
            modifiers = modifiers | ui::KeyModifiers::Shift;
        } else if (part == "ctrl") {
            modifiers = modifiers | ui::KeyModifiers::Control;
        } else if (part == "alt") {
            modifiers = modifiers | ui::KeyModifiers::Alt;
        } else {
            return false;
        }
        combo.remove_prefix(plus + 1);
    }
}

// "g shift+g alt+shift+f3": every combo pressed before any is read, a burst
// the loop then takes in one go.
bool PressKeys(std::string_view combos) {
    bool pressed = false;
    for (size_t at = 0; at < combos.size();) {
        // Runs of blanks yield empty slices, which are skipped. The result is false when no combo
        // was pressed at all, or when any combo fails, with the earlier ones already pressed.
        const size_t blank = std::min(combos.find(' ', at), combos.size());
        if (blank > at) {
            if (!PressCombo(combos.substr(at, blank - at))) {
                return false;
            }
            pressed = true;
        }
        at = blank + 1;
    }
    return pressed;
}

struct Verb {
    const char* name;
    bool (*run)(std::string_view argument);
};

const Verb kVerbs[] = {
    {"pipe", [](std::string_view text) { return SendToPipe(text); }},
    {"close-window",
     [](std::string_view) {
         CloseMainWindow();
         return true;
     }},
    {"minimise",
     [](std::string_view) {
         ui::ShowWindow(MainWindow(), ui::SW_MINIMIZE);
         return true;
     }},
    {"restore",
     [](std::string_view) {
         ui::ShowWindow(MainWindow(), ui::SW_RESTORE);
         return true;
     }},
    {"other-window",
     [](std::string_view) {
         OpenOtherWindow();
         return true;
     }},
    {"keys", PressKeys},
    {"hang",
     [](std::string_view argument) {
         if (argument.empty()) {
             // Without an argument the loop thread blocks in pause for good, since pause returns
             // after each handled signal and the loop resumes it.
             for (;;) {
                 pause();
             }
         }
         const std::optional<unsigned> ms = Number(argument);
         if (ms) {
             RealSleep(*ms);
         }
         return ms.has_value();
     }},
    {"crash",
     [](std::string_view) {
         // SIGKILL cannot be caught, so no log line or window cleanup follows.
         kill(getpid(), SIGKILL);
         return false;
     }},
    {"exit",
     [](std::string_view argument) {
         // An empty argument means code 0; a non-numeric one fails without closing anything.
         const std::optional<unsigned> code = argument.empty() ? 0u : Number(argument);
         if (!code) {
             return false;
         }
         CloseMainWindow();
         plat::ExitProcess(static_cast<int>(*code));
     }},
    {"load", LoadPlayer},
    {"call", CallPlayerExport},
    {"call-thread", CallPlayerExportOnThread},
    {"call-repeat", CallPlayerExportRepeatedly},
    {"volume", SetHostVolume},
    {"press", PressKey},
    {"sleep",
     [](std::string_view argument) {
         const std::optional<unsigned> ms = Number(argument);
         if (ms) {
             RealSleep(*ms);
         }
         return ms.has_value();
     }},
};

}  // namespace

bool RunCommand(std::string_view line) {
    const Line parts = Split(line);
    // A blank line is a no-op and is not logged.
    if (parts.verb.empty()) {
        return true;
    }
    // The line is logged before it runs, so a command that hangs or kills the process still shows
    // in the log.
    LogEvent(line);
    // Verbs match exactly and case-sensitively, and the first table entry with the name runs.
    for (const Verb& verb : kVerbs) {
        if (parts.verb == verb.name) {
            if (verb.run(parts.argument)) {
                return true;
            }
            LogEvent("failed: " + std::string(line));
            return false;
        }
    }
    LogEvent("unknown: " + std::string(line));
    return false;
}

bool IsScriptPause(std::string_view line, unsigned* milliseconds) {
    const Line parts = Split(line);
    if (parts.verb != "sleep") {
        return false;
    }
    *milliseconds = Number(parts.argument).value_or(0);
    return true;
}

std::vector<std::string> ScriptForStart(int startNumber) {
    // The numbered variable wins over the general one.
    const std::string numbered = "VXT_HOST_SCRIPT_" + std::to_string(startNumber);
    const char* script = std::getenv(numbered.c_str());
    if (script == nullptr) {
        script = std::getenv("VXT_HOST_SCRIPT");
    }
    std::vector<std::string> lines;
    if (script == nullptr) {
        return lines;
    }
    std::string_view text = script;
    // A trailing line feed adds no extra line, but an empty line between two feeds is kept and
    // later runs as a no-op.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace host
