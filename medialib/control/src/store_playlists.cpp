// The store's playlists: one file per playlist in the playlist folder, the
// enumeration that offers them to the tree, and the load of one playlist's
// entries.
#include "mlc/media_library_store.h"
#include "mlr/item_names.h"
#include "platform/files.h"
#include "store_files.h"

using namespace mlc_detail;

namespace {

// The playlist a file of the playlist folder holds: the text after the last
// backslash up to the first ".xml" after it. Looking only after the last
// backslash keeps a data folder whose path holds ".xml" from hiding every
// playlist. Empty when the entry names none.
plat::WString NameOfListedFile(const plat::WString& path) {
    const size_t slash = path.rfind(u'\\');
    if (slash == plat::WString::npos) {
        return {};
    }
    const size_t extension = path.find(u".xml", slash + 1);
    if (extension == plat::WString::npos) {
        return {};
    }
    return path.substr(slash + 1, extension - slash - 1);
}

tagPlaylist* NewPlaylist(const plat::WString& name) {
    auto* playlist = new tagPlaylist;
    playlist->name = name;
    return playlist;
}

}  // namespace

plat::WString CMediaLibraryStore::PlaylistPath(const plat::WString& name) const {
    if (!IsValidItemName(name)) {
        return {};
    }
    return m_strPlaylistFolder + u"\\" + name + u".xml";
}

bool CMediaLibraryStore::OpenPlaylistFile(CXmlDoc& doc, const plat::WString& path) {
    if (path.empty()) {
        return false;
    }
    if (!plat::fs::Stat(path)) {
        return EnsurePlaylistFile(path, &doc) && EnterLevel(doc, u"Medias", true);
    }
    return OpenLevel(doc, path, u"Medias", true);
}

void CMediaLibraryStore::CreatePlaylistFile(const tagPlaylist* playlist) {
    const plat::WString path = PlaylistPath(playlist->name);
    CCritSectionLock hold(&m_Lock);
    if (!path.empty() && !plat::fs::Stat(path)) {
        EnsurePlaylistFile(path);
    }
}

void CMediaLibraryStore::SavePlaylistEntry(const plat::WString& name, const tagLocalMedia* entry) {
    const plat::WString path = PlaylistPath(name);
    CCritSectionLock hold(&m_Lock);
    CXmlDoc doc;
    if (!OpenPlaylistFile(doc, path)) {
        return;
    }
    if (!FindKeyed(doc, u"PLF", entry->path)) {
        doc.AddElement(u"PLF", entry->path.c_str());
    }
    WriteMedia(doc, *entry, MediaElement::PlaylistEntry);
    doc.Save(path.c_str());
}

void CMediaLibraryStore::RemovePlaylistEntry(const plat::WString& name,
                                             const tagLocalMedia* entry) {
    const plat::WString path = PlaylistPath(name);
    CCritSectionLock hold(&m_Lock);
    CXmlDoc doc;
    if (OpenPlaylistFile(doc, path) && FindKeyed(doc, u"PLF", entry->path)) {
        doc.RemoveElement();
        doc.Save(path.c_str());
    }
}

void CMediaLibraryStore::RenamePlaylistFile(const plat::WString& oldName,
                                            const plat::WString& newName) {
    const plat::WString from = PlaylistPath(oldName);
    const plat::WString to = PlaylistPath(newName);
    if (from.empty() || to.empty()) {
        return;
    }
    CCritSectionLock hold(&m_Lock);
    plat::fs::MoveNoReplace(from, to);  // a failed move leaves the store as it was
}

void CMediaLibraryStore::DeletePlaylistFile(const plat::WString& name) {
    const plat::WString path = PlaylistPath(name);
    if (path.empty()) {
        return;
    }
    CCritSectionLock hold(&m_Lock);
    plat::fs::DeleteFile(plat::WStringView(path));
}

std::vector<plat::WString> CMediaLibraryStore::ListPlaylistNames(const plat::WString& configured,
                                                                 bool& found) {
    std::vector<plat::WString> names;
    found = false;
    const auto entries = plat::fs::FindFilesW(m_strPlaylistFolder + u"\\*.*");
    if (!entries) {
        return names;
    }
    for (const auto& entry : *entries) {
        const plat::WString name = NameOfListedFile(m_strPlaylistFolder + u"\\" + entry.name);
        // A name no file operation would take is not offered either.
        if (!IsValidItemName(name)) {
            continue;
        }
        if (KeysEqual(name, configured)) {
            found = true;
        }
        if (name == kDefaultPlaylist) {
            names.insert(names.begin(), name);
        } else {
            names.push_back(name);
        }
    }
    return names;
}

int32_t CMediaLibraryStore::LoadPlaylists(int32_t addCode, int32_t allEntries) {
    if (!StartLoad(m_nPlaylistsState)) {
        return 0;
    }
    plat::WString configured = GetDefaultPlaylist();
    bool found = false;
    const std::vector<plat::WString> names = ListPlaylistNames(configured, found);
    if (!found) {
        configured = kDefaultPlaylist;
    }
    m_pOwner->SetConfigPlaylistName(configured);
    for (const plat::WString& name : names) {
        m_pOwner->AddPlaylist(NewPlaylist(name), addCode != 0 ? 1 : 0);
    }
    // AddPlaylist waits for the window's thread, which takes the playlist
    // lock: the map is asked under the lock, the playlist added after it.
    bool noPlaylist = false;
    {
        CCritSectionLock hold(&m_pOwner->PlaylistLock());
        noPlaylist = m_pOwner->IsPlaylistMapEmpty();
    }
    if (noPlaylist) {
        m_pOwner->AddPlaylist(NewPlaylist(kDefaultPlaylist), 7);  // 7 makes its file
    }
    m_nPlaylistsState = kLoaded;
    RequestEntries(allEntries != 0, configured);
    return 0;
}

void CMediaLibraryStore::RequestEntries(bool allEntries, const plat::WString& configured) {
    // The window deletes a playlist's record once it is out of its map and
    // node list, both changed under this lock: held, no record goes away
    // while it is read here.
    CCritSectionLock nodes_hold(&m_pOwner->PlaylistLock());
    for (const tagPlaylistNodeRef& node : m_pOwner->PlaylistNodes()) {
        tagPlaylist* playlist = node.playlist;
        if (playlist == nullptr) {
            continue;
        }
        plat::CriticalSectionLock hold(&playlist->lock);
        if (!allEntries && !KeysEqual(playlist->name, configured)) {
            continue;
        }
        if (playlist->entriesRequested == 0) {
            playlist->entriesRequested = 1;
            m_pOwner->PostLoadPlaylist(new plat::WString(playlist->name), node.item);
        }
        if (!allEntries) {
            return;  // only the first node of the configured name
        }
    }
}

void CMediaLibraryStore::LoadPlaylist(const plat::WString& name, MediaTreeItem item) {
    const plat::WString path = PlaylistPath(name);
    if (path.empty()) {
        return;
    }
    CCritSectionLock hold(&m_Lock);
    CXmlDoc doc;
    if (!OpenLevel(doc, path, u"Medias", true)) {
        return;
    }
    while (doc.FindElement(u"PLF")) {
        plat::WString file = doc.GetData();
        if (!PathExists(file)) {
            doc.RemoveElement();  // the file is gone: the entry goes with it
            continue;
        }
        auto* entry = new tagLocalMedia;
        ReadMedia(doc, std::move(file), MediaElement::PlaylistEntry, *entry);
        m_pOwner->PostPlaylistEntry(new tagPlaylistEntryBlock{entry, item, kEntryFromStore});
    }
    doc.Save(path.c_str());
}
