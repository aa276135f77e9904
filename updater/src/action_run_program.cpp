/*
 * Starts each listed command line in order, as the action named "runprogram", without waiting for
 * it or checking it. Before any line starts, the program part of every line must pass the
 * descriptor-path check; the arguments are not checked. A stop request or an exception fails the
 * action, and Finish reports the outcome.
 */
#include "updater/action_run_program.h"

#include <exception>

#include "action_percent.h"
#include "common/log.h"
#include "path_guard.h"
#include "process_calls.h"
#include "updater/update_events.h"

namespace {
constexpr const char* kFailureReport =
    "type=func&func=update&act=yse&code=launch_failed&reason=runprogram_error";
}

CActionRunProgram::CActionRunProgram(std::vector<CTextString> paths)
    : CActionBase("runprogram"), m_paths(std::move(paths)) {}

CActionRunProgram::~CActionRunProgram() {
    ShutDown();
}

void CActionRunProgram::Process() {
    m_idle = 0;
    bool ok = true;
    try {
        // Only the program part is tested: for "\"${app}/a.exe\" -x" that is "${app}/a.exe", so
        // the arguments can be any text.
        ok = AllEntriesAllowed(m_paths, "CActionRunProgram", [](const CTextString& commandLine) {
            return IsAllowedDescriptorPath(ProgramOfCommandLine(commandLine));
        });
        for (size_t i = 0; ok && i < m_paths.size(); ++i) {
            if (m_stop != 0) {
                ok = false;
                break;
            }
            WriteLog(LOG_DEBUG, "CActionRunProgram::Process - Start RunProgram = %s",
                     m_paths[i].c_str());
            // The line is passed in UTF-8, the form RunCommandLine takes.
            RunCommandLine(m_paths[i]);  // neither waited for nor checked
            SendEvent(MSG_EVE_SELF_ACTION_PERCENT, EntryPercent(i, m_paths.size()),
                      EVENT_KIND_OTHER);
            // Unlike the register action, the pause here comes after the percent event.
            Pause(100);
        }
    } catch (const std::exception& e) {
        WriteLog(LOG_ERROR, "CActionRunProgram::Process - Exception = %s", e.what());
        ok = false;
    }
    Finish(ok, "CActionRunProgram", kFailureReport);
}
