/*
 * Copies each source/destination pair on the worker in list order and stops at the first failure.
 * Every pair is checked against the descriptor path rule before any copy, so one refused path
 * means nothing is copied. A percentage is sent after each successful copy. A stop request, a
 * failed copy or an exception makes Finish report the copy-file failure.
 */
#include "updater/action_copy_file.h"

#include <exception>

#include "action_percent.h"
#include "common/log.h"
#include "file_ops.h"
#include "path_guard.h"
#include "updater/update_events.h"

namespace {
constexpr const char* kFailureReport =
    "type=func&func=update&act=yse&code=launch_failed&reason=copyfile_error";
}

CActionCopyFile::CActionCopyFile(std::vector<FilePair> files)
    : CActionBase("copyfile"), m_files(std::move(files)) {}

CActionCopyFile::~CActionCopyFile() {
    ShutDown();
}

void CActionCopyFile::Process() {
    m_idle = 0;
    bool ok = true;
    try {
        for (const FilePair& pair : m_files) {
            if (!IsAllowedDescriptorPath(pair.first) || !IsAllowedDescriptorPath(pair.second)) {
                WriteLog(LOG_ERROR,
                         "CActionCopyFile::Process - Refused path outside its root = %s, %s",
                         pair.first.c_str(), pair.second.c_str());
                ok = false;
                break;
            }
        }
        for (size_t i = 0; ok && i < m_files.size(); ++i) {
            if (m_stop != 0) {
                ok = false;
                break;
            }
            const FilePair& pair = m_files[i];
            WriteLog(LOG_DEBUG, "CActionCopyFile::Process - Start Copyfile = %s, %s",
                     pair.first.c_str(), pair.second.c_str());
            const int32_t result = CopyFilePair(pair);
            // The pause comes before the result check, so a failed copy also waits up to 100 ms,
            // less if shutdown wakes it.
            Pause(100);
            if (result != 0) {
                ok = false;
                break;
            }
            // With 3 pairs this sends 33, 66 and 100.
            SendEvent(MSG_EVE_SELF_ACTION_PERCENT, EntryPercent(i, m_files.size()),
                      EVENT_KIND_OTHER);
        }
    } catch (const std::exception& e) {
        WriteLog(LOG_ERROR, "CActionCopyFile::Process - Exception = %s", e.what());
        ok = false;
    }
    Finish(ok, "CActionCopyFile", kFailureReport);
}
