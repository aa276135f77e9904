/*
 * Keeps the media library's XML files under the configured data folder. The constructor fixes
 * every path and makes the folders and two of the files exist. After that, each load or save opens
 * its file fresh into a local CXmlDoc and steps into Root and the file's second level. It then
 * either hands parsed records to the owner or edits one element and saves the whole file. Every
 * method here after construction holds m_Lock, so these load, edit and save sequences never
 * interleave with each other. The local media and download loads each run at most once, gated by
 * their atomic state through StartLoad.
 */
#include "mlc/media_library_store.h"

#include <cstdio>

#include "mls/settings/setting.h"
#include "platform/files.h"
#include "store_files.h"

using namespace mlc_detail;

namespace {

// Creates the folder and any missing parents; the result is not checked.
void MakeFolder(const plat::WString& folder) {
    plat::fs::CreateDirectories(folder);  // a failure shows later as failed saves
}

// Two decimals, at least two characters wide: 7.5 gives "7.50" and 100 gives "100.00". The 64-byte
// buffer is wider than any finite float in this format.
plat::WString Percent(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%2.2f", static_cast<double>(value));
    return plat::Utf8ToUtf16(text);
}

// Loads into the caller's document when one is given, else into a throwaway one, so callers that
// only need the file to exist pass null.
bool Ensure(const plat::WString& path, const char16_t* second, CXmlDoc* loaded) {
    CXmlDoc scratch;
    return LoadEnsured(loaded != nullptr ? *loaded : scratch, path, second);
}

}  // namespace

CMediaLibraryStore::CMediaLibraryStore(IMediaStoreOwner* owner) : m_pOwner(owner) {
    InitPaths();
}

void CMediaLibraryStore::InitPaths() {
    // The data folder is read once, so a later change to the setting does not move a store that
    // already exists.
    m_strDataFolder = theSetting.m_strDataFolder;
    m_strLocalMediaFile = m_strDataFolder + u"\\LocalMedia.xml";
    m_strDownloadsFile = m_strDataFolder + u"\\ChsDownload.xml";
    m_strMediaDirsFile = m_strDataFolder + u"\\MediaDirs.xml";
    m_strPlaylistFolder = m_strDataFolder + u"\\PlayList";
    MakeFolder(m_strPlaylistFolder);
    m_strTempFolder = m_strDataFolder + u"\\Temp";
    MakeFolder(m_strTempFolder);
    m_strMusicFolder = m_strDataFolder + u"\\Music";
    MakeFolder(m_strMusicFolder);
    m_strGenreFile = m_strMusicFolder + u"\\MusicGenera.xml";
    // Ensured as soon as its path is set. The local media and downloads files are instead ensured
    // when they are first loaded.
    EnsureMediaDirsFile();
    m_strPlaylistConfigFile = m_strDataFolder + u"\\PlayList_Config.xml";
    EnsurePlaylistConfigFile();
    m_strUserVideoFolder = m_strDataFolder + u"\\UGC";
    MakeFolder(m_strUserVideoFolder);
}

bool CMediaLibraryStore::EnsureLocalMediaFile(CXmlDoc* loaded) {
    return Ensure(m_strLocalMediaFile, u"Medias", loaded);
}

bool CMediaLibraryStore::EnsureDownloadsFile(CXmlDoc* loaded) {
    return Ensure(m_strDownloadsFile, u"Chs", loaded);
}

bool CMediaLibraryStore::EnsureMediaDirsFile() {
    return Ensure(m_strMediaDirsFile, u"MediaDirs", nullptr);
}

bool CMediaLibraryStore::EnsurePlaylistConfigFile() {
    return Ensure(m_strPlaylistConfigFile, u"Settings", nullptr);
}

bool CMediaLibraryStore::EnsurePlaylistFile(const plat::WString& path, CXmlDoc* loaded) {
    return Ensure(path, u"Medias", loaded);
}

void CMediaLibraryStore::LoadLocalMedia() {
    // Only the first caller gets past this point; any later or concurrent call returns without
    // loading again.
    if (!StartLoad(m_nLocalMediaState)) {
        return;
    }
    // The lock is taken after the state check, so a caller that lost the race never waits on it.
    CCritSectionLock hold(&m_Lock);
    CXmlDoc doc;
    // A file that does not load is replaced by a skeleton before the walk. A loadable file without
    // Medias is not given one, and the load returns. On either failure the state stays
    // kLoadStarted, so later calls also return at once.
    if (!EnsureLocalMediaFile(&doc) || !EnterLevel(doc, u"Medias", true)) {
        return;
    }
    // Each LM element becomes one new record whose path is the element's text. The record is
    // handed to the owner, and this method keeps no pointer to it.
    while (doc.FindElement(u"LM")) {
        auto* media = new tagLocalMedia;
        ReadMedia(doc, doc.GetData(), MediaElement::LocalMedia, *media);
        m_pOwner->AddLocalMedia(media, 1);
    }
    m_nLocalMediaState = kLoaded;
}

void CMediaLibraryStore::LoadDownloads() {
    if (!StartLoad(m_nDownloadsState)) {
        return;
    }
    CCritSectionLock hold(&m_Lock);
    CXmlDoc doc;
    // Unlike the local media load, a missing Chs is added in memory so the walk simply finds
    // nothing; that level is not saved.
    if (!EnsureDownloadsFile(&doc) || !EnterLevel(doc, u"Chs", true)) {
        return;
    }
    while (doc.FindElement(u"Ch")) {
        auto* download = new tagChannelDownload;
        download->name = doc.GetAttribute(u"Name");
        download->namePinYin = doc.GetAttribute(u"NamePinYin");
        // Unreadable numbers fall back to 0, and the state is reduced to one of two values: a
        // stored 0x13 comes back as 0x11, and 0x02 as 0x01.
        download->percent = ReadPercent(doc.GetAttribute(u"Percent"));
        download->fileSize = ReadInt64(doc.GetAttribute(u"FileSize"));
        download->state = StoredState(ReadInt64(doc.GetAttribute(u"State")));
        // The element's text is the address, the key SaveDownload and RemoveDownload match on.
        download->address = doc.GetData();
        download->saveDir = doc.GetAttribute(u"SaveDir");
        download->saveFileName = doc.GetAttribute(u"SaveFileName");
        download->bitrate = doc.GetAttribute(u"Bitrate");
        download->duration = doc.GetAttribute(u"Duration");
        // With saveDir "D:\Down\" and name "a.mp4", the result is "D:\Down\a.mp4" rather than a
        // doubled backslash.
        download->fullPath = FullPath(download->saveDir, download->saveFileName);
        m_pOwner->PostAddDownload(download, 1);
    }
    m_nDownloadsState = kLoaded;
}

void CMediaLibraryStore::SaveLocalMedia(const tagLocalMedia* media) {
    CCritSectionLock hold(&m_Lock);
    CXmlDoc doc;
    // A missing Medias makes this save do nothing, rather than adding the level as a load would
    // not either.
    if (!EnsureLocalMediaFile(&doc) || !EnterLevel(doc, u"Medias", false)) {
        return;
    }
    // Paths match as spelled; a miss appends a new LM with the path as its text. WriteMedia then
    // writes onto the current element, the found one or the one just added.
    if (!FindKeyed(doc, u"LM", media->path, KeyMatch::Exact)) {
        doc.AddElement(u"LM", media->path.c_str());
    }
    WriteMedia(doc, *media, MediaElement::LocalMedia);
    // The whole document is rewritten for each single record change.
    doc.Save(m_strLocalMediaFile.c_str());
}

void CMediaLibraryStore::RemoveLocalMedia(const tagLocalMedia* media) {
    CCritSectionLock hold(&m_Lock);
    CXmlDoc doc;
    // OpenLevel does not ensure the file: if the file is missing or does not load, there is
    // nothing to remove and the file is left untouched.
    if (OpenLevel(doc, m_strLocalMediaFile, u"Medias", false) &&
        FindKeyed(doc, u"LM", media->path, KeyMatch::Exact)) {
        doc.RemoveElement();
        doc.Save(m_strLocalMediaFile.c_str());
    }
}

void CMediaLibraryStore::SaveDownload(const tagChannelDownload* download) {
    CCritSectionLock hold(&m_Lock);
    CXmlDoc doc;
    // A file that loads but lacks Chs gets it back. A file that does not load is not replaced
    // here, so the save is skipped.
    if (!OpenLevel(doc, m_strDownloadsFile, u"Chs", true)) {
        return;
    }
    // Addresses match ignoring case, so a download is stored once even when its address comes in
    // another case.
    if (!FindKeyed(doc, u"Ch", download->address)) {
        doc.AddElement(u"Ch", download->address.c_str());
    }
    // The found or new element's index, used for every attribute below. A found element keeps its
    // original text, whatever the case of the address passed in.
    const int32_t at = doc.GetCurrentElement();
    doc.SetAttributeAt(at, u"Name", download->name.c_str());
    doc.SetAttributeAt(at, u"NamePinYin", download->namePinYin.c_str());
    // Stored in Percent's two-decimal text, which ReadPercent reads back.
    doc.SetAttributeAt(at, u"Percent", Percent(download->percent).c_str());
    doc.SetAttributeAt(at, u"State", Decimal(download->state).c_str());
    doc.SetAttributeAt(at, u"SaveDir", download->saveDir.c_str());
    doc.SetAttributeAt(at, u"SaveFileName", download->saveFileName.c_str());
    doc.SetAttributeAt(at, u"Bitrate", download->bitrate.c_str());
    doc.SetAttributeAt(at, u"Duration", download->duration.c_str());
    doc.SetAttributeAt(at, u"FileSize", Decimal(download->fileSize).c_str());
    doc.Save(m_strDownloadsFile.c_str());
}

void CMediaLibraryStore::RemoveDownload(const tagChannelDownload* download) {
    CCritSectionLock hold(&m_Lock);
    CXmlDoc doc;
    if (OpenLevel(doc, m_strDownloadsFile, u"Chs", false) &&
        FindKeyed(doc, u"Ch", download->address)) {
        doc.RemoveElement();
        doc.Save(m_strDownloadsFile.c_str());
    }
}

plat::WString CMediaLibraryStore::GetDefaultPlaylist() {
    CCritSectionLock hold(&m_Lock);
    CXmlDoc doc;
    // The built-in default name is returned when the config file does not load, lacks Settings or
    // has no DefaultPlayList.
    if (OpenLevel(doc, m_strPlaylistConfigFile, u"Settings", false) &&
        doc.FindElement(u"DefaultPlayList")) {
        return doc.GetData();
    }
    return kDefaultPlaylist;
}

void CMediaLibraryStore::SetDefaultPlaylist(const plat::WString& name) {
    CCritSectionLock hold(&m_Lock);
    CXmlDoc doc;
    if (!OpenLevel(doc, m_strPlaylistConfigFile, u"Settings", false)) {
        return;
    }
    if (doc.FindElement(u"DefaultPlayList")) {
        // The first DefaultPlayList, the one GetDefaultPlaylist reads, keeps its place and only
        // its text changes.
        doc.SetDataAt(doc.GetCurrentElement(), name.c_str());
    } else {
        doc.AddElement(u"DefaultPlayList", name.c_str());
    }
    doc.Save(m_strPlaylistConfigFile.c_str());
}
