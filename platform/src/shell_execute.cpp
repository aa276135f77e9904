/*
 * Answers a ShellExecuteA call with the "open" verb (or none) here, returning
 * kShellExecuteSucceeded or an SE_ERR code. When start recording is on, the start is recorded
 * instead of run. A name with a URL scheme runs the command under the scheme's shell\open\command
 * key. A program runs directly, and a bare program name is first looked up under App Paths. Any
 * other existing file runs the open command of the class its extension names. FillCommand puts the
 * file and parameters into a stored command, and Launch hands every command line to LaunchProcess.
 */
#include "platform/shell_execute.h"

#include <cerrno>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/start_recording.h"

namespace plat {
namespace {

constexpr char kAppPaths[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// Compares ASCII letters without case: c | 0x20 maps 'A'..'Z' onto 'a'..'z', and other bytes are
// compared as they are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A text value of a key (the default value for an empty name), without the
// stored terminator; nullopt when missing or not text.
std::optional<std::string> ReadText(HKey root, const std::string& path) {
    HKey key;
    if (RegOpenKeyExA(root, path, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    uint32_t type = 0;
    uint32_t size = 0;
    std::optional<std::string> text;
    // The first query passes no buffer and only learns the type and size. One byte more than that
    // keeps the text terminated even where the stored value lacks its terminator, and c_str() then
    // cuts it at the first zero.
    if (RegQueryValueExA(key, "", &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::string buffer(size + 1, '\0');
        size = static_cast<uint32_t>(buffer.size());
        if (RegQueryValueExA(key, "", &type, buffer.data(), &size) == ERROR_SUCCESS) {
            text = std::string(buffer.c_str());
        }
    }
    RegCloseKey(key);
    return text;
}

// "scheme:" with a scheme of two or more letters, digits, '+', '-', '.'.
std::optional<std::string> SchemeOf(std::string_view file) {
    const size_t colon = file.find(':');
    if (colon == std::string_view::npos || colon < 2) {
        return std::nullopt;
    }
    for (size_t i = 0; i < colon; ++i) {
        const char c = file[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) {
            return std::nullopt;
        }
    }
    return std::string(file.substr(0, colon));
}

std::string_view ExtensionOf(std::string_view file) {
    const size_t separator = file.find_last_of("\\/");
    const size_t dot = file.rfind('.');
    // A dot counts only after the last separator: "a.d\b" has no extension, and "a\b.txt" gives
    // ".txt", dot included.
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) {
        return {};
    }
    return file.substr(dot);
}

bool IsProgram(std::string_view file) {
    // A name with no extension at all counts as a program too.
    const std::string_view ext = ExtensionOf(file);
    return ext.empty() || EqualsIgnoringCase(ext, ".exe") || EqualsIgnoringCase(ext, ".com") ||
           EqualsIgnoringCase(ext, ".bat");
}

// The command with %1 and %* filled in; the file appended when there is no %1.
std::string FillCommand(std::string_view command, std::string_view file,
                        std::string_view parameters) {
    std::string out;
    bool inQuotes = false;
    bool placed = false;
    for (size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        // Quotes are tracked so that a %1 already inside quotes gets the file escaped rather than
        // quoted a second time. %L is treated as %1, %* takes the parameters unchanged, and any
        // other % is copied.
        if (c == '"') {
            inQuotes = !inQuotes;
        }
        if (c == '%' && i + 1 < command.size() &&
            (command[i + 1] == '1' || command[i + 1] == 'L')) {
            out += inQuotes ? EscapeQuotedArgument(file) : QuoteArgument(file);
            placed = true;
            ++i;
        } else if (c == '%' && i + 1 < command.size() && command[i + 1] == '*') {
            out += parameters;
            ++i;
        } else {
            out += c;
        }
    }
    // Where no %1 or %L was found, the file is appended, quoted, after a space.
    if (!placed) {
        out += ' ';
        out += QuoteArgument(file);
    }
    return out;
}

// Maps the launch errno onto the matching SE_ERR code; any other error gives 0.
uint32_t ErrorResult(int error) {
    switch (error) {
        case ENOENT:
            return SE_ERR_FNF;
        case ENOTDIR:
            return SE_ERR_PNF;
        case EACCES:
        case EPERM:
            return SE_ERR_ACCESSDENIED;
        default:
            return 0;
    }
}

uint32_t Launch(const std::string& commandLine, std::string_view directory, ShowCommand show) {
    LaunchOptions options;
    options.commandLine = commandLine;
    options.workingFolder = std::string(directory);
    options.show = show;
    const StartResult started = LaunchProcess(options);
    return started ? kShellExecuteSucceeded : ErrorResult(started.error);
}

uint32_t RunAssociation(const std::optional<std::string>& command, std::string_view file,
                        std::string_view parameters, std::string_view directory, ShowCommand show) {
    if (!command || command->empty()) {
        return SE_ERR_NOASSOC;
    }
    return Launch(FillCommand(*command, file, parameters), directory, show);
}

}  // namespace

uint32_t ShellExecuteA(std::string_view verb, std::string_view file, std::string_view parameters,
                       std::string_view directory, ShowCommand show) {
    if (!verb.empty() && !EqualsIgnoringCase(verb, "open")) {
        return SE_ERR_NOASSOC;
    }
    if (file.empty()) {
        return SE_ERR_FNF;
    }
    // With recording on, the start is only recorded, and success is reported although nothing
    // runs.
    if (RecordStartIfAsked("open", file, parameters, true)) {
        return kShellExecuteSucceeded;
    }
    // The scheme is tested before the extension, so "mailto:a.exe" goes to the scheme's command.
    if (const std::optional<std::string> scheme = SchemeOf(file)) {
        return RunAssociation(ReadText(HKEY_CLASSES_ROOT, *scheme + "\\shell\\open\\command"), file,
                              parameters, directory, show);
    }
    if (IsProgram(file)) {
        std::string program(file);
        // App Paths is consulted only for a bare name. A registered value that starts with a
        // quotation mark keeps just the text up to the next one.
        if (program.find_first_of("\\/") == std::string::npos) {
            if (auto registered = ReadText(HKEY_LOCAL_MACHINE, kAppPaths + program)) {
                // The path may stand in quotation marks.
                program = registered->size() > 1 && registered->front() == '"'
                              ? registered->substr(1, registered->find('"', 1) - 1)
                              : *registered;
            }
        }
        std::string commandLine = "\"" + program + "\"";
        if (!parameters.empty()) {
            commandLine += ' ';
            commandLine += parameters;
        }
        return Launch(commandLine, directory, show);
    }
    if (!fs::Exists(file)) {
        return SE_ERR_FNF;
    }
    // The class name is the default value of the extension's key, such as ".txt"; a missing or
    // empty one means no association.
    const std::optional<std::string> progId =
        ReadText(HKEY_CLASSES_ROOT, std::string(ExtensionOf(file)));
    if (!progId || progId->empty()) {
        return SE_ERR_NOASSOC;
    }
    return RunAssociation(ReadText(HKEY_CLASSES_ROOT, *progId + "\\shell\\open\\command"), file,
                          parameters, directory, show);
}

}  // namespace plat
