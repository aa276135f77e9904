// File-type icons of the media tree's rows, one per extension, kept for the
// window's life. A miss asks, in order: the shell by the file's type (for a
// format without a file, through an empty temporary file of that type), the
// registry's DefaultIcon of the type's class, and for ".mp3" and ".wma" the
// host program's icon 176. Nothing found is not cached and is asked again.
//
// Threads: any; one lock covers the whole lookup, so each extension reaches
// the shell once even when several threads ask at the same time.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "mls/threads/crit_section.h"
#include "platform/codepage.h"

namespace mlc_local {

// Where icons come from (the platform's shell and files; tests count).
class IFileIconSource {
public:
    virtual ~IFileIconSource() = default;
    // The small icon of a path's type, null when the shell has none.
    virtual void* ShellIcon(const plat::WString& path) = 0;
    // The small icon at `index` of a program or library file.
    virtual void* IconAt(const plat::WString& file, int index) = 0;
    // The host program's small icon of a resource id.
    virtual void* HostIcon(uint32_t id) = 0;
    virtual void DestroyIcon(void* icon) = 0;
};

// The platform's source.
IFileIconSource& PlatformIconSource();

inline constexpr uint32_t kHostMusicIconId = 176;

class CFileIconCache {
public:
    // `tempFolder`: where formats without a file are given one for a moment.
    explicit CFileIconCache(plat::WString tempFolder,
                            IFileIconSource& source = PlatformIconSource());
    ~CFileIconCache();
    CFileIconCache(const CFileIconCache&) = delete;
    CFileIconCache& operator=(const CFileIconCache&) = delete;

    // The icon of a path's or format's type (".mp3" alone works), or null.
    void* GetFileIcon(const plat::WString& path);

    // The cache key: from the last dot (the whole path without one),
    // lower-cased.
    static plat::WString IconKey(const plat::WString& path);
    // True for a key that is a dot and 1 to 16 letters or digits: only such
    // an extension is given a temporary file.
    static bool IsPlainExtension(const plat::WString& key);

private:
    void* TemporaryFileIcon(const plat::WString& key);
    void* ClassDefaultIcon(const plat::WString& key);

    plat::WString m_TempFolder;
    IFileIconSource& m_Source;
    CCritSection m_IconLock;
    std::unordered_map<plat::WString, void*> m_IconMap;
};

}  // namespace mlc_local
