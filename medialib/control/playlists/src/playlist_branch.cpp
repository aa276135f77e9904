// The playlists of the media tree: playlists and entries entering the tree,
// new, rename, delete, clear, files and folders, moves and plays.
#include "mlc/playlist_branch.h"

#include <algorithm>

#include "mlr/item_names.h"
#include "mls/text/pinyin.h"
#include "mlsv/media/media_files.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/ui/message_box.h"

namespace {

// A lower-cased copy, used for every map key. Names and paths that differ only in letter case
// therefore become the same key.
plat::WString Lower(plat::WString text) {
    ToLowerPath(text);
    return text;
}

// An empty path is false without asking the file system. Otherwise it is true whenever attributes
// can be read, which is also the case for folders.
bool FileExists(const plat::WString& path) {
    return !path.empty() &&
           plat::fs::GetAttributes(plat::WStringView(path)) != plat::fs::kInvalidAttributes;
}

// How deep a folder walk goes; deeper folders are reported and skipped.
constexpr int kMaxFolderDepth = 64;

}  // namespace

// Destruction frees every record, so the window must still answer NodeData and FreeNodeData while
// the branch goes.
CPlaylistBranch::~CPlaylistBranch() {
    FreeAll();
}

// For each playlist this frees the entry nodes' data, then the entry records (once each, through
// the entries map), then the playlist record and finally its own node data. Entry nodes whose data
// is null are skipped. The tree nodes themselves are not deleted.
void CPlaylistBranch::FreeAll() {
    CCritSectionLock hold(&m_PlaylistLock);
    for (auto& [key, data] : m_PlaylistMap) {
        auto* playlist = static_cast<tagPlaylist*>(data->record);
        for (auto& [record, item] : playlist->entryNodes) {
            if (tagMediaItemData* entryData = m_pWindow->NodeData(item)) {
                m_pWindow->FreeNodeData(entryData);
            }
        }
        for (auto& [path, record] : playlist->entries) {
            delete record;
        }
        delete playlist;
        m_pWindow->FreeNodeData(data);
    }
    // Both handles are cleared as well, so PlaylistOf and the default and configured lookups find
    // nothing afterwards.
    m_PlaylistMap.clear();
    m_PlaylistNodes.clear();
    m_DefaultPlaylistItem = nullptr;
    m_ConfigPlaylistItem = nullptr;
}

// --- playlists -------------------------------------------------------------

void CPlaylistBranch::AddPlaylist(tagPlaylist* playlist, int32_t code) {
    // A null record is ignored. Any other record is owned from here on: it is either kept in the
    // map or deleted, so the caller must not touch it after the call.
    if (playlist == nullptr) {
        return;
    }
    // A name becomes a file name: one that is no plain file name (a category
    // named from tags, say) would place the file outside the playlist folder.
    if (!IsValidItemName(playlist->name)) {
        plat::OutputDebugString("playlists: refused a playlist name that is no file name: " +
                                plat::Utf16ToUtf8(playlist->name));
        delete playlist;
        return;
    }
    const plat::WString key = Lower(playlist->name);
    tagMediaItemData* data = nullptr;
    {
        CCritSectionLock hold(&m_PlaylistLock);
        // A duplicate in any letter case is dropped. For example, "Rock" arriving while "rock" is
        // a key is deleted, and the existing playlist stays.
        if (m_PlaylistMap.count(key) != 0) {
            delete playlist;
            return;
        }
        data = new tagMediaItemData;
        data->type = kNodePlaylist;
        data->record = playlist;
        // Store records (codes 0 and 1) already have their file. New, first-default and category
        // playlists get theirs while the lock is held, so two threads adding one name cannot both
        // create it.
        if (code != kPlaylistFromStore && code != kPlaylistFromStoreExpand) {
            m_pWindow->Store()->CreatePlaylistFile(playlist);
        }
        // The name is claimed before any node exists. FindPlaylist returns null for it until
        // OnAddPlaylist has made the node.
        m_PlaylistMap.emplace(key, data);
    }
    // Sent after the lock is released: the window's thread takes it for its
    // menus, renames and deletions while this thread waits for it.
    if (!m_pWindow->SendAddPlaylist(data, code)) {
        // The data stays in the map without a node. FreeAll still frees it, and the name stays
        // taken.
        plat::OutputDebugString("playlists: the window is gone; playlist kept without a node");
    }
}

// Runs on the window's thread for WM_MTL_ADD_PLAYLIST and takes over the data that AddPlaylist put
// in the map.
int32_t CPlaylistBranch::OnAddPlaylist(tagMediaItemData* data, int32_t code) {
    if (data == nullptr || data->record == nullptr) {
        return 0;
    }
    auto* playlist = static_cast<tagPlaylist*>(data->record);
    const MediaTreeItem parent = m_pWindow->PlaylistsNode();
    // Inserted without a redraw; the one RefreshTree below repaints after any expand.
    const MediaTreeItem item = m_pWindow->InsertLast(parent, playlist->name, data, false);
    if (item == nullptr) {
        // No node: the playlist leaves the map again (its file stays).
        CCritSectionLock hold(&m_PlaylistLock);
        // Erased by the lower-cased name so the name can be used again. A file created for it is
        // not deleted.
        m_PlaylistMap.erase(Lower(playlist->name));
        delete playlist;
        m_pWindow->FreeNodeData(data);
        return 0;
    }
    bool configured = false;
    {
        CCritSectionLock hold(&m_PlaylistLock);
        // Only from here does PlaylistOf recognise the node. Messages naming it before this point
        // find no playlist.
        m_PlaylistNodes.push_back({item, playlist});
        // Compared exactly, letter case included, unlike the map keys.
        configured = playlist->name == m_ConfigPlaylistName;
    }
    if (IsDefaultPlaylistName(playlist->name)) {
        m_DefaultPlaylistItem = item;
    }
    if (configured) {
        m_ConfigPlaylistItem = item;
    }
    // Playlists from an expanding store read, new ones and ones made from a category open the root
    // so the node shows. Codes 0 and 7 leave the root as it is.
    if ((code == kPlaylistFromStoreExpand || code == kPlaylistNew ||
         code == kPlaylistFromCategory) &&
        !m_pWindow->IsExpanded(parent)) {
        m_pWindow->Expand(parent);
    }
    m_pWindow->RefreshTree();
    // A new playlist goes straight into the rename edit so its numbered name can be replaced at
    // once.
    if (code == kPlaylistNew) {
        BeginRenamePlaylist(playlist->name, item);
    }
    return 0;
}

// Tries 1, 2, 3 and so on, and returns the first name whose lower-cased form is not a key. With
// 新列表1 and 新列表2 taken, it returns 新列表3. Another thread may take the name before AddPlaylist runs,
// and AddPlaylist then deletes that record.
plat::WString CPlaylistBranch::NewPlaylistName() {
    CCritSectionLock hold(&m_PlaylistLock);
    for (int number = 1;; ++number) {
        plat::WString name = u"新列表" + plat::Utf8ToUtf16(std::to_string(number));
        if (m_PlaylistMap.count(Lower(name)) == 0) {
            return name;
        }
    }
}

// Keys come in std::map order, that is sorted by lower-cased name, not in tree order.
std::vector<plat::WString> CPlaylistBranch::PlaylistKeys() {
    CCritSectionLock hold(&m_PlaylistLock);
    std::vector<plat::WString> keys;
    for (const auto& [key, data] : m_PlaylistMap) {
        keys.push_back(key);
    }
    return keys;
}

MediaTreeItem CPlaylistBranch::FindPlaylist(const plat::WString& name) {
    CCritSectionLock hold(&m_PlaylistLock);
    auto found = m_PlaylistMap.find(Lower(name));
    if (found == m_PlaylistMap.end()) {
        return nullptr;
    }
    // The map holds node data and the node list holds handles; the record pointer is what links
    // the two.
    for (const tagPlaylistNodeRef& node : m_PlaylistNodes) {
        if (node.playlist == found->second->record) {
            return node.item;
        }
    }
    return nullptr;  // entered, but its node is not made yet
}

void CPlaylistBranch::AddToPlaylistByName(const plat::WString& name, const plat::WString& path) {
    // Nothing happens when the playlist is unknown or its node is not made yet.
    if (MediaTreeItem item = FindPlaylist(name)) {
        AddMediaToPlaylist(path, item, kEntryFromCategory);
    }
}

void CPlaylistBranch::AddCategoryToPlaylist(const plat::WString& name,
                                            const std::vector<plat::WString>& paths) {
    // AddPlaylist waits for the window's handler, so the node exists before the loop looks it up.
    // For a name already taken, the files go to the existing playlist. For a name refused as no
    // file name, no file is added.
    AddPlaylist(NewPlaylistRecord(name), kPlaylistFromCategory);
    for (const plat::WString& path : paths) {
        AddToPlaylistByName(name, path);
    }
}

// The flag is tested and set under the playlist's own lock, so only the first asker gets true,
// whether it is the window or the store's enumeration. Nothing here ever resets the flag.
bool CPlaylistBranch::TakeEntriesRequest(MediaTreeItem item, plat::WString* name) {
    tagPlaylist* playlist = PlaylistOf(item);
    if (playlist == nullptr) {
        return false;
    }
    // The store's enumeration asks on the engine thread under the same lock.
    plat::CriticalSectionLock hold(&playlist->lock);
    if (playlist->entriesRequested != 0) {
        return false;
    }
    playlist->entriesRequested = 1;
    *name = playlist->name;
    return true;
}

// Ignores nodes that are no live playlist, the default playlist, and a playlist already waiting on
// a delete question.
void CPlaylistBranch::DeletePlaylist(MediaTreeItem item, bool ask) {
    tagPlaylist* playlist = PlaylistOf(item);
    if (playlist == nullptr || (playlist->flags & kPlaylistDeleting) != 0 ||
        IsDefaultPlaylistName(playlist->name)) {
        return;
    }
    if (ask) {
        // Set before the box so that a second delete, reached through the box's message loop,
        // returns at the check above.
        playlist->flags |= kPlaylistDeleting;
        const int answer =
            m_pWindow->ShowMessage(u"确定要删除播放列表“" + playlist->name + u"”吗？",
                                   u"删除播放列表", plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION);
        // The question runs a message loop: the playlist may be gone now.
        if (PlaylistOf(item) != playlist) {
            // The record may already be freed here, so it is left untouched.
            return;
        }
        // On No the flag is cleared so the playlist can be deleted later.
        if (answer != plat::ui::IDYES) {
            playlist->flags &= ~kPlaylistDeleting;
            return;
        }
    }
    // Deleting the configured playlist moves the configuration to the default playlist, in memory
    // and in the store.
    if (item == m_ConfigPlaylistItem) {
        m_ConfigPlaylistItem = m_DefaultPlaylistItem;
        SetConfigPlaylistName(kDefaultPlaylistName);
        m_pWindow->Store()->SetDefaultPlaylist(kDefaultPlaylistName);
    }
    // The file goes as a whole below: emptying it entry by entry first
    // would rewrite it once per entry.
    ClearEntries(item, false);
    // Read before DeleteNode, because FreeNodeData may run only once the node is gone.
    tagMediaItemData* data = m_pWindow->NodeData(item);
    m_pWindow->DeleteNode(item, true);
    {
        // Once out of the map and the node list no other thread reaches the
        // record (the store walks the nodes under this lock).
        CCritSectionLock hold(&m_PlaylistLock);
        // Erased by the lower-cased name under the lock, together with the node reference, so no
        // other thread reaches the record afterwards.
        m_PlaylistMap.erase(Lower(playlist->name));
        ForgetPlaylistNode(item);
    }
    // The store deletes the file by the playlist's name. The record is still alive here and is
    // deleted last.
    m_pWindow->Store()->DeletePlaylistFile(playlist->name);
    if (item == m_DefaultPlaylistItem) {
        m_DefaultPlaylistItem = nullptr;
    }
    m_pWindow->FreeNodeData(data);
    delete playlist;
}

// Removes every reference with this handle. The caller holds the playlist lock.
void CPlaylistBranch::ForgetPlaylistNode(MediaTreeItem item) {
    m_PlaylistNodes.erase(
        std::remove_if(m_PlaylistNodes.begin(), m_PlaylistNodes.end(),
                       [item](const tagPlaylistNodeRef& node) { return node.item == item; }),
        m_PlaylistNodes.end());
}

// Ignored for nodes that are no live playlist.
void CPlaylistBranch::BeginRenamePlaylist(const plat::WString& name, MediaTreeItem item) {
    if (PlaylistOf(item) == nullptr) {
        return;
    }
    // The edit box goes over the name as drawn, so the row must be current.
    m_pWindow->EnsureVisible(item);
    m_pWindow->RefreshTree();
    m_pWindow->BeginRenameEdit(item, name);
}

// The name was allocated with new by the sender. It is deleted on every path that has one, before
// any check.
int32_t CPlaylistBranch::OnRenamePlaylist(MediaTreeItem item, plat::WString* name) {
    if (name == nullptr) {
        return 1;
    }
    const plat::WString newName = *name;
    delete name;
    tagPlaylist* playlist = PlaylistOf(item);
    // Refused like in AddPlaylist, because the name becomes the file name.
    if (playlist == nullptr || !IsValidItemName(newName)) {
        return 1;
    }
    const plat::WString oldKey = Lower(playlist->name);
    const plat::WString newKey = Lower(newName);
    // For example, renaming "Rock" to "ROCK" returns 0 and keeps "Rock" in the tree and in the
    // file.
    if (oldKey == newKey) {
        return 0;  // a change of letter case only is ignored
    }
    bool clash = false;
    {
        CCritSectionLock hold(&m_PlaylistLock);
        // A clash means another playlist already owns the new key.
        clash = m_PlaylistMap.count(newKey) != 0;
        if (!clash) {
            // The configuration follows the rename, so the configured playlist stays configured
            // under its new name.
            if (item == m_ConfigPlaylistItem) {
                m_ConfigPlaylistName = newName;
                m_pWindow->Store()->SetDefaultPlaylist(newName);
            }
            auto found = m_PlaylistMap.find(oldKey);
            if (found == m_PlaylistMap.end()) {
                return 1;
            }
            tagMediaItemData* data = found->second;
            m_PlaylistMap.erase(found);
            {
                // Held for the write, because TakeEntriesRequest reads the name under the same
                // lock.
                plat::CriticalSectionLock name_hold(&playlist->lock);
                playlist->name = newName;
            }
            // The store renames from the old lower-cased key to the new name. The same node data
            // then goes back into the map under the new key.
            m_pWindow->Store()->RenamePlaylistFile(oldKey, newName);
            m_PlaylistMap.emplace(newKey, data);
        }
    }
    if (clash) {
        // Asked after the lock is released: the box runs a message loop.
        m_pWindow->ShowMessage(u"列表\"" + newName + u"\"已存在！", u"重命名播放列表失败",
                               plat::ui::MB_OK | plat::ui::MB_ICONERROR);
        return 0;
    }
    // The node text changes only after a successful rename; on a clash the old name stays.
    m_pWindow->SetNodeText(item, newName);
    return 0;
}

// Ignores nodes that are no live playlist and the one already configured. Otherwise it updates the
// name under the lock, the handle and the store.
void CPlaylistBranch::SetDefaultPlaylist(MediaTreeItem item) {
    tagPlaylist* playlist = PlaylistOf(item);
    if (playlist == nullptr || item == m_ConfigPlaylistItem) {
        return;
    }
    SetConfigPlaylistName(playlist->name);
    m_ConfigPlaylistItem = item;
    m_pWindow->Store()->SetDefaultPlaylist(playlist->name);
}

bool CPlaylistBranch::IsDefaultPlaylist(MediaTreeItem item) {
    tagPlaylist* playlist = PlaylistOf(item);
    return playlist != nullptr && IsDefaultPlaylistName(playlist->name);
}

// --- entries ---------------------------------------------------------------

void CPlaylistBranch::AddMediaToPlaylist(const plat::WString& path, MediaTreeItem playlist,
                                         int32_t code) {
    // Unsupported files are skipped without a message, so a folder walk adds media files only.
    if (!IsSupportedMediaFile(path)) {
        return;
    }
    // The record is built on the calling thread. The icon and pinyin name are filled here, where
    // GetFileIcon is allowed, before the record is posted.
    tagLocalMedia* media = CreateLocalMediaItem(path, m_pWindow->DataFolder());
    if (media == nullptr) {
        return;
    }
    if (media->icon == nullptr) {
        media->icon = m_pWindow->GetFileIcon(media->path);
    }
    if (media->namePinYin.empty()) {
        media->namePinYin = ToPinYin(media->name);
    }
    auto* block = new tagPlaylistEntryBlock{media, playlist, code};
    // If posting fails, the block and record are still ours and are deleted. Once posted,
    // OnAddPlaylistEntry owns both.
    if (!m_pWindow->PostEntryBlock(block)) {
        delete media;
        delete block;
    }
}

// The block is unpacked and deleted first, so every later return has only the record left to deal
// with.
int32_t CPlaylistBranch::OnAddPlaylistEntry(tagPlaylistEntryBlock* block) {
    if (block == nullptr) {
        return 1;
    }
    tagLocalMedia* media = block->record;
    const MediaTreeItem item = block->item;
    const int32_t code = block->code;
    delete block;
    // The handle was taken on another thread. PlaylistOf confirms it is still a live playlist
    // node.
    tagPlaylist* playlist = PlaylistOf(item);
    if (playlist == nullptr || media == nullptr) {
        delete media;  // the playlist went while the entry was on its way
        return 1;
    }
    // Entries are keyed by lower-cased path, so one file in two letter cases is a single entry.
    const plat::WString key = Lower(media->path);
    MediaTreeItem entry = nullptr;
    bool added = false;
    {
        plat::CriticalSectionLock hold(&playlist->lock);
        auto known = playlist->entries.find(key);
        if (known == playlist->entries.end()) {
            auto* data = new tagMediaItemData;
            data->type = kNodePlaylistEntry;
            data->record = media;
            // Records read from the store may come without an icon, so one is fetched here.
            if (media->icon == nullptr) {
                media->icon = m_pWindow->GetFileIcon(media->path);
            }
            // An entry read from the file is in the file already.
            if (code != kEntryFromStore) {
                m_pWindow->Store()->SavePlaylistEntry(playlist->name, media);
            }
            // Store entries are inserted without a redraw, because RefreshAfterEntries repaints
            // once the burst ends. Other entries redraw at once.
            entry = m_pWindow->InsertLast(item, media->name, data, code != kEntryFromStore);
            // On failure the data and record are freed and 1 is returned. The guard releases the
            // playlist's lock.
            if (entry == nullptr) {
                m_pWindow->FreeNodeData(data);
                delete media;
                return 1;
            }
            playlist->entries.emplace(key, media);
            playlist->entryNodes[media] = entry;
            added = true;
        } else {
            // For a duplicate, the new record is freed and the existing record and node are used
            // instead. A dropped or host entry therefore still plays or selects the file already
            // in the list.
            delete media;
            media = known->second;
            auto node = playlist->entryNodes.find(media);
            entry = node != playlist->entryNodes.end() ? node->second : nullptr;
        }
    }
    // Only a new entry opens the playlists root and its own playlist.
    if (added) {
        const MediaTreeItem root = m_pWindow->PlaylistsNode();
        if (!m_pWindow->IsExpanded(root)) {
            m_pWindow->Expand(root);
        }
        if (!m_pWindow->IsExpanded(item)) {
            m_pWindow->Expand(item);
        }
    }
    if (entry != nullptr) {
        // Host entries become current without playing, dropped entries play at once, and other
        // codes only add.
        if (code == kEntryFromHost) {
            m_pWindow->SetCurrentItem(entry);
        } else if (code == kEntryDropped) {
            PlayEntryNode(entry, media->path);
        }
    }
    // Entries the user added show the playlist toolbar. A store load only asks for one repaint
    // after the burst.
    if (added && code != kEntryFromStore) {
        m_pWindow->ShowPlaylistToolbar();
    }
    if (added && code == kEntryFromStore) {
        m_pWindow->RefreshAfterEntries();
    }
    return 0;
}

// Strips one trailing "\*.*", so "C:\Music\*.*" becomes "C:\Music". A pattern without that suffix
// is taken as the folder itself.
void CPlaylistBranch::AddFolderToPlaylist(const plat::WString& pattern, MediaTreeItem playlist) {
    plat::WString folder = pattern;
    constexpr std::u16string_view kAll = u"\\*.*";
    if (folder.size() >= kAll.size() &&
        folder.compare(folder.size() - kAll.size(), kAll.size(), kAll) == 0) {
        folder.resize(folder.size() - kAll.size());
    }
    AddFolder(folder, playlist, 0);
}

void CPlaylistBranch::AddFolder(const plat::WString& folder, MediaTreeItem playlist, int depth) {
    // The top folder is depth 0, so levels 0 to 64 are walked. A deeper folder is logged and
    // skipped with everything under it, while its siblings go on.
    if (depth > kMaxFolderDepth) {
        plat::OutputDebugString("playlists: folder too deep, not added: " +
                                plat::Utf16ToUtf8(folder));
        return;
    }
    // A folder that cannot be listed adds nothing and reports nothing.
    const auto found = plat::fs::FindFilesW(folder + u"\\*.*", plat::fs::FindDetail::Kinds);
    if (!found) {
        return;
    }
    for (const auto& entry : *found) {
        const plat::WString path = folder + u"\\" + entry.name;
        if ((entry.attributes & plat::fs::kAttributeReparsePoint) != 0) {
            // A link may lead back up the tree: it is never walked.
            plat::OutputDebugString("playlists: link not followed: " + plat::Utf16ToUtf8(path));
            continue;
        }
        // A folder is walked completely before the next listing entry, which gives depth-first
        // order. Every other entry goes to AddMediaToPlaylist, which posts one message per
        // supported file.
        if ((entry.attributes & plat::fs::kAttributeDirectory) != 0) {
            AddFolder(path, playlist, depth + 1);
        } else {
            AddMediaToPlaylist(path, playlist, kEntryFromFolder);
        }
    }
}

void CPlaylistBranch::RemovePlaylistEntry(MediaTreeItem entry) {
    RemoveEntry(entry, true);
}

// A stale entry, or one whose parent is no live playlist, is ignored.
void CPlaylistBranch::RemoveEntry(MediaTreeItem entry, bool updateFile) {
    MediaTreeItem item = nullptr;
    tagLocalMedia* media = EntryOf(entry, &item);
    tagPlaylist* playlist = PlaylistOf(item);
    if (media == nullptr || playlist == nullptr) {
        return;
    }
    // Playback stops first when this entry is current, so the current item never names a deleted
    // node.
    if (m_pWindow->CurrentItem() == entry) {
        m_pWindow->StopPlayback();
    }
    // Read before the node is deleted, as FreeNodeData expects.
    tagMediaItemData* data = m_pWindow->NodeData(entry);
    m_pWindow->DeleteNode(entry, true);
    {
        // Both maps are cleaned under the playlist's lock. The record is deleted only after the
        // store has been handed it.
        plat::CriticalSectionLock hold(&playlist->lock);
        playlist->entryNodes.erase(media);
        playlist->entries.erase(Lower(media->path));
    }
    if (updateFile) {
        m_pWindow->Store()->RemovePlaylistEntry(playlist->name, media);
    }
    m_pWindow->FreeNodeData(data);
    delete media;
}

void CPlaylistBranch::ClearPlaylist(MediaTreeItem item) {
    ClearEntries(item, true);
}

// Handles are copied under the lock and removed afterwards. RemoveEntry erases from entryNodes,
// which would break a walk over it, and it takes that lock itself.
void CPlaylistBranch::ClearEntries(MediaTreeItem item, bool updateFile) {
    tagPlaylist* playlist = PlaylistOf(item);
    if (playlist == nullptr) {
        return;
    }
    std::vector<MediaTreeItem> entries;
    {
        plat::CriticalSectionLock hold(&playlist->lock);
        for (const auto& [media, entry] : playlist->entryNodes) {
            entries.push_back(entry);
        }
    }
    // With updateFile false, as from DeletePlaylist, the file is not rewritten once per entry.
    for (MediaTreeItem entry : entries) {
        RemoveEntry(entry, updateFile);
    }
}

// Ignored for a non-entry, a move into its own playlist, or a target that is no live playlist.
void CPlaylistBranch::MoveToPlaylist(MediaTreeItem entry, MediaTreeItem target) {
    MediaTreeItem source = nullptr;
    tagLocalMedia* media = EntryOf(entry, &source);
    if (media == nullptr || source == target || PlaylistOf(target) == nullptr) {
        return;
    }
    // Copied first, because RemovePlaylistEntry deletes the record that holds the path.
    const plat::WString path = media->path;
    RemovePlaylistEntry(entry);
    // Re-added by path, so the file gets a fresh record and a posted message. The new node appears
    // when that message is handled, and a file already in the target is not doubled.
    AddMediaToPlaylist(path, target, kEntryFromFiles);
    if (!m_pWindow->IsExpanded(target)) {
        m_pWindow->Expand(target);
    }
}

void CPlaylistBranch::PlayPlaylistEntry(MediaTreeItem entry) {
    tagLocalMedia* media = EntryOf(entry);
    if (media == nullptr) {
        return;
    }
    // A missing file shows a message with its path and is not played.
    if (!FileExists(media->path)) {
        m_pWindow->ShowMessage(u"文件不存在！" + media->path, u"错误", plat::ui::MB_OK);
        return;
    }
    PlayEntryNode(entry, media->path);
}

// Plays first, then marks the entry current, then reports it as a local play.
void CPlaylistBranch::PlayEntryNode(MediaTreeItem entry, const plat::WString& path) {
    m_pWindow->PlayUrl(path);
    m_pWindow->SetCurrentItem(entry);
    m_pWindow->ReportLocalPlay(path, kPlayTypeLocal);
}

// --- selection -------------------------------------------------------------

MediaTreeItem CPlaylistBranch::GetActivePlaylist() {
    // The first selected node decides: a playlist stands for itself, and an entry gives its
    // parent. Otherwise the result is the first expanded playlist, or else the first playlist.
    const std::vector<MediaTreeItem> selected = m_pWindow->SelectedNodes();
    if (!selected.empty()) {
        const tagMediaItemData* data = m_pWindow->NodeData(selected.front());
        if (data != nullptr && data->type == kNodePlaylist) {
            return selected.front();
        }
        if (data != nullptr && data->type == kNodePlaylistEntry) {
            return m_pWindow->Parent(selected.front());
        }
    }
    const MediaTreeItem root = m_pWindow->PlaylistsNode();
    // A missing root, or one without children, gives null.
    const MediaTreeItem first = root != nullptr ? m_pWindow->FirstChild(root) : nullptr;
    for (MediaTreeItem child = first; child != nullptr; child = m_pWindow->NextSibling(child)) {
        if (m_pWindow->IsExpanded(child)) {
            return child;
        }
    }
    return first;
}

MediaTreeItem CPlaylistBranch::GetSelectedPlaylistEntry() {
    const std::vector<MediaTreeItem> selected = m_pWindow->SelectedNodes();
    if (selected.empty()) {
        return nullptr;
    }
    // Only the first selected node counts; any other type gives null.
    const tagMediaItemData* data = m_pWindow->NodeData(selected.front());
    return data != nullptr && data->type == kNodePlaylistEntry ? selected.front() : nullptr;
}

// The output is cleared first, and matching nodes are kept in selection order.
void CPlaylistBranch::GetSelectedItemsOfType(std::vector<MediaTreeItem>& out, int32_t type) {
    out.clear();
    for (MediaTreeItem item : m_pWindow->SelectedNodes()) {
        const tagMediaItemData* data = m_pWindow->NodeData(item);
        if (data != nullptr && data->type == type) {
            out.push_back(item);
        }
    }
}

// Selects every child of the item's parent, the item included, in tree order. A null item or a
// top-level node changes nothing.
void CPlaylistBranch::SelectSiblings(MediaTreeItem item) {
    const MediaTreeItem parent = item != nullptr ? m_pWindow->Parent(item) : nullptr;
    if (parent == nullptr) {
        return;
    }
    std::vector<MediaTreeItem> children;
    for (MediaTreeItem child = m_pWindow->FirstChild(parent); child != nullptr;
         child = m_pWindow->NextSibling(child)) {
        children.push_back(child);
    }
    m_pWindow->SetSelection(children);
}

// --- the store's questions -------------------------------------------------

bool CPlaylistBranch::IsPlaylistMapEmpty() {
    // Playlists still waiting for their node count too, since the map gets them first.
    CCritSectionLock hold(&m_PlaylistLock);
    return m_PlaylistMap.empty();
}

// Returns a copy, so the caller can walk it after the lock is released.
std::vector<tagPlaylistNodeRef> CPlaylistBranch::PlaylistNodes() {
    CCritSectionLock hold(&m_PlaylistLock);
    return m_PlaylistNodes;
}

// Returned by value, so the copy stays valid once the lock is released.
plat::WString CPlaylistBranch::GetConfigPlaylistName() {
    CCritSectionLock hold(&m_PlaylistLock);
    return m_ConfigPlaylistName;
}

void CPlaylistBranch::SetConfigPlaylistName(const plat::WString& name) {
    CCritSectionLock hold(&m_PlaylistLock);
    m_ConfigPlaylistName = name;
}

// --- nodes -----------------------------------------------------------------

tagPlaylist* CPlaylistBranch::PlaylistOf(MediaTreeItem item) {
    // A linear search of the node list under the playlist lock. Handles not in it, deleted ones
    // included, give null.
    if (item == nullptr) {
        return nullptr;
    }
    // Only nodes this branch made and still has: a handle from a message
    // may name a node that was deleted meanwhile.
    CCritSectionLock hold(&m_PlaylistLock);
    for (const tagPlaylistNodeRef& node : m_PlaylistNodes) {
        if (node.item == item) {
            return node.playlist;
        }
    }
    return nullptr;
}

// Checks that the node is an entry with a record and that its parent is a live playlist. The
// optional output is written only on success.
tagLocalMedia* CPlaylistBranch::EntryOf(MediaTreeItem item, MediaTreeItem* playlistItem) {
    if (item == nullptr) {
        return nullptr;
    }
    const tagMediaItemData* data = m_pWindow->NodeData(item);
    if (data == nullptr || data->type != kNodePlaylistEntry || data->record == nullptr) {
        return nullptr;
    }
    const MediaTreeItem parent = m_pWindow->Parent(item);
    if (PlaylistOf(parent) == nullptr) {
        return nullptr;
    }
    if (playlistItem != nullptr) {
        *playlistItem = parent;
    }
    return static_cast<tagLocalMedia*>(data->record);
}
