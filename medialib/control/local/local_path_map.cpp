/*
 * Keeps records by exact path in m_Paths and indexes each key by the hash of its lower-cased text
 * in m_ByCase, so a lookup finds case variants of a spelling without scanning every path. Insert
 * refuses a file that is already known, while Point and Erase act on the exact spelling only.
 */
#include "local_path_map.h"

#include <functional>

#include "mlsv/media/media_files.h"
#include "platform/text_case.h"

namespace mlc_local {

namespace {

plat::WString Lowered(const plat::WString& text) {
    plat::WString lower = text;
    plat::MakeLowerCase(lower);
    return lower;
}

}  // namespace

size_t CLocalPathMap::CaseKey(const plat::WString& path) {
    return std::hash<plat::WString>{}(Lowered(path));
}

bool CLocalPathMap::Contains(const plat::WString& path) const {
    if (m_Paths.count(path) != 0) {
        return true;
    }
    const plat::WString lower = Lowered(path);
    // Entries that share a hash may still differ, so length, lowered text and MayNameOneFile are
    // all checked, and a variant counts as known only when all three agree.
    const auto [first, last] = m_ByCase.equal_range(std::hash<plat::WString>{}(lower));
    for (auto it = first; it != last; ++it) {
        const plat::WString& known = *it->second;
        if (known.size() == path.size() && Lowered(known) == lower && MayNameOneFile(known, path)) {
            return true;
        }
    }
    return false;
}

bool CLocalPathMap::Insert(const plat::WString& path, tagLocalMedia* record) {
    if (Contains(path)) {
        return false;
    }
    Enter(path, record);
    return true;
}

void CLocalPathMap::Point(const plat::WString& path, tagLocalMedia* record) {
    const auto entry = m_Paths.find(path);
    if (entry != m_Paths.end()) {
        // An existing spelling is re-aimed without any check of its case variants.
        entry->second = record;
    } else {
        Enter(path, record);
    }
}

void CLocalPathMap::Erase(const plat::WString& path, const tagLocalMedia* record) {
    const auto entry = m_Paths.find(path);
    // Removing only when the record matches keeps an entry that already names a different, kept
    // record.
    if (entry != m_Paths.end() && entry->second == record) {
        Remove(entry);
    }
}

void CLocalPathMap::Clear() {
    m_ByCase.clear();
    m_Paths.clear();
}

void CLocalPathMap::Enter(const plat::WString& path, tagLocalMedia* record) {
    const auto entry = m_Paths.emplace(path, record).first;
    // The index stores the address of the map's own key. unordered_map nodes keep their address
    // across rehashes, so that pointer stays valid until Remove.
    m_ByCase.emplace(CaseKey(path), &entry->first);
}

void CLocalPathMap::Remove(Paths::iterator entry) {
    // The index entry must go before the map entry is erased, or it would point at freed text.
    const auto [first, last] = m_ByCase.equal_range(CaseKey(entry->first));
    for (auto it = first; it != last; ++it) {
        if (it->second == &entry->first) {
            m_ByCase.erase(it);
            break;
        }
    }
    m_Paths.erase(entry);
}

}  // namespace mlc_local
