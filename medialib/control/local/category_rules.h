// Rules of the local media branch that need no window: how a file finds its
// category, which categories fold together, which folders a dropped file
// makes the finder scan, and the texts the branch shows. The tree members call these; tests check
// them as tables.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/process.h"

namespace mlc_local {

// The category every file without one belongs to.
inline constexpr char16_t kDefaultCategory[] = u"综合杂集";
inline constexpr char16_t kLocalFilesText[] = u"本地文件";
inline constexpr char16_t kSearchLocalText[] = u"搜索本地媒体文件";
inline constexpr char16_t kStopSearchText[] = u"停止搜索媒体文件";

// The category a file of category `genera` joins: among the names of
// `ordered` (in the map's order) that occur inside `genera`, the last one;
// null when none does. `ordered` iterates names in plain code-unit order.
template <typename Map>
const typename Map::key_type* FindJoinedCategory(const Map& ordered, const plat::WString& genera) {
    const typename Map::key_type* found = nullptr;
    for (const auto& [name, value] : ordered) {
        if (genera.find(name) != plat::WString::npos) {
            found = &name;
        }
    }
    return found;
}

// A category name as the merge compares it: lower-cased, blanks removed.
plat::WString NormalizedCategoryName(const plat::WString& name);

// True when category `other` folds into the category whose normalised name
// is `normalized`. Nothing folds into a name of blanks only, and the
// default category never folds.
bool FoldsInto(const plat::WString& other, const plat::WString& normalized);
// The same with the other category's name normalised already.
bool NormalizedFoldsInto(const plat::WString& otherNormalized, const plat::WString& normalized);

// True when a file of the default category named `name` joins the category
// whose normalised name is `normalized`.
bool LeavesDefaultCategory(const plat::WString& name, const plat::WString& normalized);

// The folders scanned because a file was added by a drop or by the host,
// since the window was made. Folders are kept lower-cased.
class CScannedFolders {
public:
    // True when `folder` needs a scan: no listed folder is a prefix of it.
    // A listed folder of which it is a prefix gives way to it; a folder
    // that needs a scan is appended.
    bool Offer(const plat::WString& folder);
    const std::vector<plat::WString>& Folders() const { return m_Folders; }

    // A folder that needs a scan while another scan runs (or is still
    // ending, after a stop) waits for that scan's end: the finder never
    // replaces a running scan. A waiting folder inside `folder` (in any
    // letter case) gives way. Folders keep the case they were given in.
    void Defer(const plat::WString& folder);
    // The folder that waited longest, taken off the list; nullopt when none.
    std::optional<plat::WString> TakeDeferred();

private:
    std::vector<plat::WString> m_Folders;
    std::deque<plat::WString> m_Deferred;
};

// The folder of a file path: up to its last backslash (empty without one).
plat::WString FolderOfPath(const plat::WString& path);
// True for a path the drop ignores (a torrent, in any letter case).
bool IsTorrentPath(const plat::WString& path);

// True when a file or folder exists at `path` (its attributes can be read).
bool PathExists(const plat::WString& path);
// The file of a path as downloads resolve it: the path when it exists,
// else the path plus ".pmv" when that exists, else empty.
plat::WString ResolveExistingFile(const plat::WString& path);

// "%d 个文件， %d 个分类".
plat::WString ContentsText(int32_t files, int32_t categories);

}  // namespace mlc_local
