// Copies every file of a folder tree (as a rule the cache the downloads
// filled) onto a destination tree, except the excluded paths.
#pragma once

#include <cstdint>
#include <vector>

#include "updater/action_base.h"

class CActionCacheCopy : public CActionBase {
public:
    // Folders and excluded paths in UTF-8 with macros expanded.
    CActionCacheCopy(const CTextString& cacheRoot, const CTextString& destRoot,
                     std::vector<CTextString> excluded);
    ~CActionCacheCopy() override;

    const CTextString& GetCacheRoot() const { return m_cacheRoot; }
    const CTextString& GetDestRoot() const { return m_destRoot; }
    const std::vector<CTextString>& GetExcluded() const { return m_excluded; }

protected:
    void Process() override;

private:
    std::vector<CTextString> m_excluded;
    CTextString m_cacheRoot;
    CTextString m_destRoot;
    std::vector<CTextString> m_sources;  // built by each run, local charset
    std::vector<CTextString> m_targets;
    int32_t m_lastPercent = 0;
};
