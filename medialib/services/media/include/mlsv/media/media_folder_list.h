// CMediaFolderList: the store's list of folders that held media, in list
// order ("MediaDirs.xml"), and the rule that keeps it to the widest ones.
//
// The rule compares plain texts, as the finder always has: a folder that
// contains an entry anywhere is covered; otherwise the first entry that
// contains the folder is replaced by it; otherwise it is appended. Entries
// are the finder's lower-cased folders or whatever texts the file held;
// empty ones take part in nothing.
//
// An index answers both questions without a look at every entry, so a
// walk does not slow down as the list grows. Used by one thread at a time:
// the finder's owner lends it under its lock.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/codepage.h"

class CMediaFolderList {
public:
    CMediaFolderList() = default;
    explicit CMediaFolderList(std::vector<plat::WString> folders) { Assign(std::move(folders)); }

    void Assign(std::vector<plat::WString> folders);
    const std::vector<plat::WString>& Folders() const { return m_Folders; }

    enum class Change { Covered, Replaced, Appended };
    // Applies the rule to a folder (as the finder records it).
    Change Record(const plat::WString& folder);
    // True when `path` begins with a non-empty entry.
    bool HasEntryBeginning(const plat::WString& path) const;

private:
    using View = std::u16string_view;
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // The lowest index of a rooted entry that `text` begins with.
    size_t FirstRootedPrefix(View text) const;
    // The lowest index of an entry that `folder` contains (kNone when none).
    size_t FirstContained(View folder) const;
    // The lowest index of an entry that contains `folder`, which is rooted.
    size_t FirstContaining(View folder) const;
    // The same two answers by looking at every entry, for a folder the
    // index cannot serve.
    Change RecordByScan(const plat::WString& folder);
    void Index(size_t id);
    void Unindex(size_t id);
    void Replace(size_t id, const plat::WString& folder);

    std::vector<plat::WString> m_Folders;
    // Rooted entries ("c:\..."), whose every occurrence in another text
    // starts where ":\" follows one character: by the hash of the whole
    // entry, and how many there are of each length.
    std::unordered_multimap<size_t, size_t> m_Rooted;
    std::map<size_t, size_t> m_RootedLengths;
    // Other non-empty entries, looked at one by one (a hand-edited file).
    std::set<size_t> m_Unrooted;
    // Every entry's text from each place where ":\" follows one character:
    // a rooted folder can only lie within an entry at such a place.
    std::multimap<plat::WString, size_t, std::less<>> m_RootedTails;
};
