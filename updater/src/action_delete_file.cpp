#include "updater/action_delete_file.h"

#include <exception>

#include "action_percent.h"
#include "common/log.h"
#include "file_ops.h"
#include "local_text.h"
#include "path_guard.h"
#include "updater/update_events.h"

namespace {
// Deleting never fails on a path; only a refused path or an error of our own does.
constexpr const char* kFailureReport =
    "type=func&func=update&act=yse&code=launch_failed&reason=deletefile_error";
}  // namespace

CActionDeleteFile::CActionDeleteFile(std::vector<CTextString> paths)
    : CActionBase("deletefile"), m_paths(std::move(paths)) {}

CActionDeleteFile::~CActionDeleteFile() {
    ShutDown();
}

void CActionDeleteFile::Process() {
    m_idle = 0;
    bool ok = true;
    try {
        ok = AllEntriesAllowed(m_paths, "CActionDeleteFile", [](const CTextString& path) {
            return IsAllowedDescriptorPath(path);
        });
        // A stop request ends the loop; the action still counts as done.
        for (size_t i = 0; ok && i < m_paths.size() && m_stop == 0; ++i) {
            const CTextString path = ToLocal(m_paths[i]);
            WriteLog(LOG_DEBUG, "CActionDeleteFile::Process - Start Deletefile = %s", path.c_str());
            DeletePath(path);
            Pause(100);
            SendEvent(MSG_EVE_SELF_ACTION_PERCENT, EntryPercent(i, m_paths.size()),
                      EVENT_KIND_OTHER);
        }
    } catch (const std::exception& e) {
        WriteLog(LOG_ERROR, "CActionDeleteFile::Process - Exception = %s", e.what());
        ok = false;
    }
    Finish(ok, "CActionDeleteFile", kFailureReport);
}
