// The local media branch's path map: every record known to the tree by its
// path, so that a file enters the tree once.
//
// Paths are kept as spelled. Two spellings that differ in letter case only
// are one file when they name the same file on disk, or when that cannot be
// told (a file that is gone), and two files when both exist apart: case
// twins such as "Dup\a.mp3" and "dup\a.mp3". Only such variants are looked
// at on disk.
//
// Not locked: the library holds its list lock around every call.
#pragma once

#include <cstddef>
#include <unordered_map>

#include "mlr/store_records.h"
#include "platform/codepage.h"

namespace mlc_local {

class CLocalPathMap {
public:
    // Enters `record` under `path`; false, with nothing entered, when the
    // file is known already.
    bool Insert(const plat::WString& path, tagLocalMedia* record);
    // True when `path` is known, as spelled or as another spelling of it.
    bool Contains(const plat::WString& path) const;
    // Makes the entry of `path` (as spelled) name `record`.
    void Point(const plat::WString& path, tagLocalMedia* record);
    // Removes the entry of `path` (as spelled) when it names `record`.
    void Erase(const plat::WString& path, const tagLocalMedia* record);
    size_t Size() const { return m_Paths.size(); }
    void Clear();

private:
    using Paths = std::unordered_map<plat::WString, tagLocalMedia*>;
    // The hash of a path's lower-cased text: equal for its case variants.
    static size_t CaseKey(const plat::WString& path);
    void Enter(const plat::WString& path, tagLocalMedia* record);
    void Remove(Paths::iterator entry);

    Paths m_Paths;
    // The map's keys by CaseKey (a key's text stays where the map put it).
    std::unordered_multimap<size_t, const plat::WString*> m_ByCase;
};

}  // namespace mlc_local
