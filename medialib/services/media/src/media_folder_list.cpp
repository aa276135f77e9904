/*
 * Applies the widest-folder rule through three indexes kept beside m_Folders. Rooted entries are
 * looked up by the hash of each prefix length that occurs, and every entry's tails from each ":\"
 * anchor are kept sorted so a folder's containers are found by prefix. Unrooted entries are tried
 * one by one, and a folder that is not itself rooted goes through a plain scan of all entries.
 * Every change to an entry must be wrapped by Unindex and Index, as Replace does, or the maps fall
 * out of step with m_Folders.
 */
#include "mlsv/media/media_folder_list.h"

#include <algorithm>
#include <functional>

namespace {

using plat::WString;
using View = std::u16string_view;

// Where ":\" follows one character: the only places a rooted text
// ("c:\...") can begin within another.
bool IsAnchor(View text, size_t at) {
    // The character before ":" may be anything: "d:\music" anchors at 0, and "xd:\m" anchors at 1.
    return at + 2 < text.size() && text[at + 1] == u':' && text[at + 2] == u'\\';
}

bool IsRooted(View text) {
    return IsAnchor(text, 0);
}

template <typename Visit>
void ForEachAnchor(View text, Visit visit) {
    // Each ":\" yields an anchor one character earlier. A ":\" at position 0 has nothing before it
    // and is skipped. The search resumes at at + 1, so every occurrence is found.
    for (size_t at = text.find(u":\\"); at != View::npos; at = text.find(u":\\", at + 1)) {
        if (at > 0) {
            visit(at - 1);
        }
    }
}

size_t HashOf(View text) {
    return std::hash<View>{}(text);
}

}  // namespace

void CMediaFolderList::Assign(std::vector<WString> folders) {
    m_Folders = std::move(folders);
    m_Rooted.clear();
    m_RootedLengths.clear();
    m_Unrooted.clear();
    m_RootedTails.clear();
    for (size_t id = 0; id < m_Folders.size(); ++id) {
        Index(id);
    }
}

void CMediaFolderList::Index(size_t id) {
    const View folder = m_Folders[id];
    if (folder.empty()) {
        return;
    }
    if (IsRooted(folder)) {
        // Counting by length lets FirstRootedPrefix hash only the lengths that some entry actually
        // has.
        m_Rooted.emplace(HashOf(folder), id);
        ++m_RootedLengths[folder.size()];
    } else {
        m_Unrooted.insert(id);
    }
    // Tails are kept for unrooted entries too, so a rooted folder lying inside a hand-edited entry
    // is still found as contained.
    ForEachAnchor(folder, [&](size_t at) { m_RootedTails.emplace(folder.substr(at), id); });
}

void CMediaFolderList::Unindex(size_t id) {
    const View folder = m_Folders[id];
    if (folder.empty()) {
        return;
    }
    if (IsRooted(folder)) {
        // Equal entries and hash collisions share a bucket, so only the pair carrying this id is
        // erased.
        auto [first, last] = m_Rooted.equal_range(HashOf(folder));
        for (auto it = first; it != last; ++it) {
            if (it->second == id) {
                m_Rooted.erase(it);
                break;
            }
        }
        const auto length = m_RootedLengths.find(folder.size());
        // A length whose count reaches zero is removed, so prefix lookups no longer try it.
        if (--length->second == 0) {
            m_RootedLengths.erase(length);
        }
    } else {
        m_Unrooted.erase(id);
    }
    ForEachAnchor(folder, [&](size_t at) {
        auto [first, last] = m_RootedTails.equal_range(folder.substr(at));
        for (auto it = first; it != last; ++it) {
            if (it->second == id) {
                m_RootedTails.erase(it);
                break;
            }
        }
    });
}

void CMediaFolderList::Replace(size_t id, const WString& folder) {
    Unindex(id);
    m_Folders[id] = folder;
    Index(id);
}

// Tries lengths in ascending order up to the text's size. The texts are compared after the hash
// matches to rule out collisions, and the lowest index wins. For example, with entries "c:\a" (0)
// and "c:\a\b" (1), the text "c:\a\b\c" gives 0.
size_t CMediaFolderList::FirstRootedPrefix(View text) const {
    size_t first = kNone;
    for (const auto& [length, count] : m_RootedLengths) {
        if (length > text.size()) {
            break;
        }
        const View part = text.substr(0, length);
        const auto [begin, end] = m_Rooted.equal_range(HashOf(part));
        for (auto it = begin; it != end; ++it) {
            if (it->second < first && m_Folders[it->second] == part) {
                first = it->second;
            }
        }
    }
    return first;
}

size_t CMediaFolderList::FirstContained(View folder) const {
    size_t first = kNone;
    ForEachAnchor(
        folder, [&](size_t at) { first = std::min(first, FirstRootedPrefix(folder.substr(at))); });
    // m_Unrooted iterates ids in ascending order, so the loop stops at the first id that can no
    // longer beat the best found.
    for (size_t id : m_Unrooted) {
        if (id >= first) {
            break;
        }
        if (folder.find(m_Folders[id]) != View::npos) {
            first = id;
            break;
        }
    }
    return first;
}

size_t CMediaFolderList::FirstContaining(View folder) const {
    size_t first = kNone;
    // The tails are sorted, so all of those beginning with the folder follow lower_bound one after
    // another.
    for (auto it = m_RootedTails.lower_bound(folder);
         it != m_RootedTails.end() && View(it->first).substr(0, folder.size()) == folder; ++it) {
        first = std::min(first, it->second);
    }
    return first;
}

CMediaFolderList::Change CMediaFolderList::Record(const WString& folder) {
    if (!IsRooted(folder)) {
        return RecordByScan(folder);
    }
    const size_t contained = FirstContained(folder);
    const size_t containing = FirstContaining(folder);
    // The first entry in list order decides; an equal one counts as covering.
    if (contained != kNone && contained <= containing) {
        return Change::Covered;
    }
    if (containing != kNone) {
        // The narrower entry keeps its place in the list and takes the wider folder's text.
        Replace(containing, folder);
        return Change::Replaced;
    }
    m_Folders.push_back(folder);
    Index(m_Folders.size() - 1);
    return Change::Appended;
}

// Entries are checked in list order. For each one, the covered test comes before the replace test,
// and the first entry that matches either test decides.
CMediaFolderList::Change CMediaFolderList::RecordByScan(const WString& folder) {
    for (size_t id = 0; id < m_Folders.size(); ++id) {
        const WString& entry = m_Folders[id];
        if (entry.empty()) {
            continue;  // would contain every folder
        }
        if (folder.find(entry) != WString::npos) {
            return Change::Covered;
        }
        if (entry.find(folder) != WString::npos) {
            Replace(id, folder);
            return Change::Replaced;
        }
    }
    m_Folders.push_back(folder);
    Index(m_Folders.size() - 1);
    return Change::Appended;
}

// An unrooted path cannot begin with a rooted entry, so for such a path only the unrooted entries
// are compared, each as a prefix.
bool CMediaFolderList::HasEntryBeginning(const WString& path) const {
    const View text = path;
    if (IsRooted(text) && FirstRootedPrefix(text) != kNone) {
        return true;
    }
    return std::any_of(m_Unrooted.begin(), m_Unrooted.end(), [&](size_t id) {
        return text.substr(0, m_Folders[id].size()) == m_Folders[id];
    });
}
