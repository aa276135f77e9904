/*
 * Finds, ends and starts processes through the platform layer. Lookup scans a fresh process list
 * and returns the first entry whose executable name matches, exactly or ignoring ASCII case, with
 * 0 meaning none. Killing repeats terminate, pause and look up again until no match remains or 100
 * attempts pass. Starting converts the UTF-8 command line to the local charset first.
 */
#include "common/process_helpers.h"

#include <optional>
#include <string>
#include <string_view>

#include "common/charset.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "program_line.h"

namespace {

constexpr int kMaxKillAttempts = 100;
constexpr uint32_t kKillPauseMs = 1000;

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
    // A failed listing is treated like no match.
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
    // At most 100 rounds with a one-second pause each, so a process that keeps reappearing holds
    // the caller for about 100 seconds.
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
    // ToLower changes only ASCII letters, so names that differ in the case of other characters do
    // not match.
    return FindFirst([&](const std::string& file) { return LowerCopy(file) == wanted; });
}

int32_t KillProcess(const CTextString& exeName) {
    const CTextString local = ToLocal(exeName);
    // Unlike KillProcessNoCase, this converts the name to the local charset first and returns 0
    // even when nothing was found.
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
    // Success means StartProgram got a nonzero process id; a blank command line gives 0.
    return StartProgram(commandLine) != 0;
}

uint32_t StartProgram(const CTextString& commandLine) {
    const std::optional<ProgramLine> line = SplitProgramLine(ToLocal(commandLine));
    if (!line) {
        return 0;
    }
    plat::StartOptions options;
    options.program = line->program;
    options.parameters = line->arguments;
    options.workingFolder = line->workingFolder;
    options.show = plat::ShowCommand::Show;
    return plat::StartProcess(options).pid;
}

uint32_t RunCommand(const CTextString& commandLine) {
    // Unlike StartProgram, the line goes to the platform whole, without being split into program
    // and arguments.
    return plat::StartCommandLine(ToLocal(commandLine), plat::ShowCommand::ShowMaximized);
}
