#include "common/process_helpers.h"

#include <string>
#include <string_view>

#include "common/charset.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace {

constexpr int kMaxKillAttempts = 100;
constexpr uint32_t kKillPauseMs = 1000;
constexpr const char* kBlanks = " \t\n\v\f\r";

CTextString ToLocal(const CTextString& utf8) {
    CTextString local;
    Utf8ToLocal(utf8, GetLocalCharsetName(), local);
    return local;
}

CTextString LowerCopy(CTextString text) {
    text.ToLower();
    return text;
}

template <typename Matches>
uint32_t FindFirst(Matches matches) {
    const auto processes = plat::ListProcesses();
    if (!processes) {
        return 0;
    }
    for (const plat::ProcessEntry& entry : *processes) {
        if (matches(entry.exeFile)) {
            return entry.pid;
        }
    }
    return 0;
}

// Ends the process found by `find` until none is left: one per attempt.
template <typename Find>
void KillAll(Find find, uint32_t pid) {
    for (int attempt = 0; attempt < kMaxKillAttempts && pid != 0; ++attempt) {
        plat::TerminateProcess(pid);  // a refusal is tried again next time
        plat::Sleep(kKillPauseMs);
        pid = find();
    }
}

}  // namespace

uint32_t FindProcessId(const CTextString& exeName) {
    return FindFirst([&](const std::string& file) { return file == exeName; });
}

uint32_t FindProcessIdNoCase(const CTextString& exeName) {
    const CTextString wanted = LowerCopy(exeName);
    return FindFirst([&](const std::string& file) { return LowerCopy(file) == wanted; });
}

int32_t KillProcess(const CTextString& exeName) {
    const CTextString local = ToLocal(exeName);
    KillAll([&] { return FindProcessId(local); }, FindProcessId(local));
    return 0;
}

int32_t KillProcessNoCase(const CTextString& exeName) {
    const uint32_t pid = FindProcessIdNoCase(exeName);
    if (pid == 0) {
        return 2;
    }
    KillAll([&] { return FindProcessIdNoCase(exeName); }, pid);
    return 0;
}

bool RunProgram(const CTextString& commandLine) {
    return StartProgram(commandLine) != 0;
}

uint32_t StartProgram(const CTextString& commandLine) {
    std::string command = ToLocal(commandLine);
    const size_t first = command.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return 0;
    }
    command = command.substr(first, command.find_last_not_of(kBlanks) - first + 1);

    // Program and arguments: a quoted program ends at the next quotation
    // mark, an unquoted one at the first blank after its first character.
    const size_t separator =
        command[0] == '"' ? command.find('"', 1) : command.find_first_of(kBlanks, 1);
    std::string program = command.substr(0, separator);
    const std::string arguments =
        separator == std::string::npos ? std::string() : command.substr(separator + 1);
    std::erase(program, '"');

    plat::StartOptions options;
    options.program = program;
    options.parameters = arguments;
    const size_t lastSeparator = program.find_last_of("/\\");
    if (lastSeparator != std::string::npos) {
        options.workingFolder = program.substr(0, lastSeparator + 1);
    }
    options.show = plat::ShowCommand::Show;
    return plat::StartProcess(options).pid;
}

uint32_t RunCommand(const CTextString& commandLine) {
    return plat::StartCommandLine(ToLocal(commandLine), plat::ShowCommand::ShowMaximized);
}
