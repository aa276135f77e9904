#include "updater/action_cache_copy.h"

#include <algorithm>
#include <exception>

#include "action_percent.h"
#include "common/log.h"
#include "file_ops.h"
#include "local_text.h"
#include "path_guard.h"
#include "updater/update_events.h"

namespace {
constexpr const char* kFailureReport =
    "type=func&func=update&act=yse&code=launch_failed&reason=cachecopy_error";

// The descriptors at the top of the cache record which version of every file
// is installed: copied last, so that a copy cut short (a kill, a power cut)
// never looks complete to the next run's comparison, which then fetches and
// copies what is still missing.
void CopyDescriptorsLast(const CTextString& cacheRoot, std::vector<CTextString>& sources) {
    auto isDescriptor = [&](const CTextString& source) {
        return source == cacheRoot + "/update.xml" || source == cacheRoot + "/autoupdate.xml";
    };
    std::stable_partition(sources.begin(), sources.end(),
                          [&](const CTextString& source) { return !isDescriptor(source); });
}

}  // namespace

CActionCacheCopy::CActionCacheCopy(const CTextString& cacheRoot, const CTextString& destRoot,
                                   std::vector<CTextString> excluded)
    : CActionBase("cachecopy"),
      m_excluded(std::move(excluded)),
      m_cacheRoot(cacheRoot),
      m_destRoot(destRoot) {}

CActionCacheCopy::~CActionCacheCopy() {
    ShutDown();
}

void CActionCacheCopy::Process() {
    m_idle = 0;
    bool ok = true;
    try {
        if (!IsAllowedDescriptorPath(m_cacheRoot) || !IsAllowedDescriptorPath(m_destRoot)) {
            WriteLog(LOG_ERROR,
                     "CActionCacheCopy::Process - Refused path outside its root = %s, %s",
                     m_cacheRoot.c_str(), m_destRoot.c_str());
            ok = false;
        }
        // The members keep UTF-8, so a second run does not convert twice.
        const CTextString cacheRoot = ToLocal(m_cacheRoot);
        const CTextString destRoot = ToLocal(m_destRoot);
        m_sources.clear();
        m_targets.clear();
        if (ok) {
            ListFilesRecursive(cacheRoot, m_sources);  // a missing cache copies nothing
            CopyDescriptorsLast(cacheRoot, m_sources);
            for (const CTextString& source : m_sources) {
                m_targets.push_back(destRoot + source.substr(cacheRoot.size()));
            }
        }
        // A file that does not exist cannot be excluded: look at each only once.
        const std::vector<CTextString> excluded = ExistingPaths(m_excluded);
        const size_t count = m_sources.size();
        for (size_t i = 0; ok && i < count; ++i) {
            if (m_stop != 0) {
                ok = false;
                break;
            }
            WriteLog(LOG_DEBUG, "CActionCacheCopy::Process - Start CacheCopy = %s, %s",
                     LastComponent(m_sources[i]).c_str(), LastComponent(m_targets[i]).c_str());
            if (!IsExcluded(m_sources[i], excluded) &&
                CopyOneFile(m_sources[i], m_targets[i]) != 0) {
                ok = false;
                break;
            }
            const int32_t percent = EntryPercent(i, count);
            if (percent != m_lastPercent) {
                m_lastPercent = percent;
                SendEvent(MSG_EVE_SELF_ACTION_PERCENT, percent, EVENT_KIND_OTHER);
                Pause(100);
            }
        }
    } catch (const std::exception& e) {
        WriteLog(LOG_ERROR, "CActionCacheCopy::Process - Exception = %s", e.what());
        ok = false;
    }
    Finish(ok, "CActionCacheCopy", kFailureReport);
}
