/*
 * Forwards the actions' process calls to the shared helpers and the platform layer; none of the
 * calls adds checks of its own.
 */
#include "process_calls.h"

#include "common/process_helpers.h"
#include "platform/process.h"

uint32_t FindProcessByName(const CTextString& name) {
    return FindProcessId(name);
}

void TerminateProcessById(uint32_t pid) {
    plat::TerminateProcess(pid);
}

void RunCommandLine(const CTextString& commandLine) {
    RunCommand(commandLine);
}
