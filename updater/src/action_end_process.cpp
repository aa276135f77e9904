/*
 * Ends every running process that carries each listed name, one name at a time on the worker. For
 * each name, KillByName looks up a process id, terminates it and pauses a second. It repeats until
 * no match remains, the attempt cap is reached or shutdown begins. KillByName always returns 0, so
 * only a stop request or an exception makes Finish report failure. A percentage is sent after each
 * name.
 */
#include "updater/action_end_process.h"

#include <exception>

#include "action_percent.h"
#include "common/log.h"
#include "local_text.h"
#include "process_calls.h"
#include "updater/update_events.h"

namespace {

constexpr const char* kFailureReport =
    "type=func&func=update&act=yse&code=launch_failed&reason=endprocess_error";
// This caps terminate calls per name, so a process that survives or keeps coming back ends the
// loop after about 100 seconds.
constexpr int32_t kMaxKillAttempts = 100;

CTextString TrimBlanks(const CTextString& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return CTextString();
    }
    // Only spaces are trimmed, so "  app.exe " gives "app.exe", while tabs stay.
    return CTextString(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace

CActionEndProcess::CActionEndProcess(std::vector<CTextString> names)
    : CActionBase("endprocess"), m_names(std::move(names)) {}

CActionEndProcess::~CActionEndProcess() {
    ShutDown();
}

int32_t CActionEndProcess::KillByName(const CTextString& name) {
    // The count is reset per name, so each name gets its own 100 attempts.
    m_killCount = 0;
    while (!IsShuttingDown()) {
        const uint32_t pid = FindProcessByName(name);
        // A pid of 0 means no match. The increment comes before the compare, so terminate runs at
        // most 100 times.
        if (pid == 0 || ++m_killCount > kMaxKillAttempts) {
            break;
        }
        TerminateProcessById(pid);
        // ShutDown wakes this pause, so the loop then ends at its next check.
        Pause(1000);
    }
    return 0;
}

void CActionEndProcess::Process() {
    m_idle = 0;
    bool ok = true;
    try {
        for (size_t i = 0; i < m_names.size(); ++i) {
            if (m_stop != 0) {
                ok = false;
                break;
            }
            // The name is converted to the local charset and trimmed before the lookup.
            const CTextString name = TrimBlanks(ToLocal(m_names[i]));
            WriteLog(LOG_DEBUG, "CActionEndProcess::Process - Start EndProcess = %s", name.c_str());
            KillByName(name);
            SendEvent(MSG_EVE_SELF_ACTION_PERCENT, EntryPercent(i, m_names.size()),
                      EVENT_KIND_OTHER);
        }
    } catch (const std::exception& e) {
        WriteLog(LOG_ERROR, "CActionEndProcess::Process - Exception = %s", e.what());
        ok = false;
    }
    Finish(ok, "CActionEndProcess", kFailureReport);
}
