// The folders that held media ("MediaDirs.xml"), read and written by the
// local media finder's scan thread.
#include <algorithm>

#include "mlc/media_library_store.h"
#include "store_files.h"

using namespace mlc_detail;

// The list is cleared before the lock, so a failed open returns it empty. A file lacking MediaDirs
// yields no folders rather than failing, and empty Dir texts are skipped.
void CMediaLibraryStore::GetMediaDirs(std::vector<plat::WString>& dirs) {
    dirs.clear();
    CCritSectionLock hold(&m_Lock);
    CXmlDoc doc;
    if (!OpenLevel(doc, m_strMediaDirsFile, u"MediaDirs", true)) {
        return;
    }
    while (doc.FindElement(u"Dir")) {
        plat::WString dir = doc.GetData();
        if (!dir.empty()) {
            dirs.push_back(std::move(dir));
        }
    }
}

// Drops stored folders that no longer exist, then appends each given folder not already kept,
// compared ignoring case, so a folder repeated in `dirs` is added once. The file is saved only
// when something changed.
void CMediaLibraryStore::SaveMediaDirs(const std::vector<plat::WString>& dirs) {
    CCritSectionLock hold(&m_Lock);
    CXmlDoc doc;
    if (!OpenLevel(doc, m_strMediaDirsFile, u"MediaDirs", true)) {
        return;
    }
    bool changed = false;
    std::vector<plat::WString> kept;
    while (doc.FindElement(u"Dir")) {
        plat::WString dir = doc.GetData();
        if (PathExists(dir)) {
            kept.push_back(std::move(dir));
        } else {
            doc.RemoveElement();
            changed = true;
        }
    }
    // The walk ended on the last Dir: each new one goes after it.
    for (const plat::WString& dir : dirs) {
        const bool known = std::any_of(kept.begin(), kept.end(),
                                       [&](const plat::WString& k) { return KeysEqual(k, dir); });
        if (!known) {
            doc.AddElement(u"Dir", dir.c_str());
            kept.push_back(dir);
            changed = true;
        }
    }
    if (changed) {
        doc.Save(m_strMediaDirsFile.c_str());
    }
}
