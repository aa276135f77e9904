// The playlists' context menus and the commands of those menus and of the
// playlist tool bar.
#include "mlc/playlist_branch.h"

#include "mlc/play_modes.h"

namespace {

using Line = CPlaylistBranch::MenuLine;
// Builds the context menus for the playlist branch of the media tree and carries out their
// commands, which the playlist tool bar also sends. PlaylistMenuLines picks lines from the type of
// the clicked node and from the current selection: the playlists root, a single playlist, or a
// playlist entry. OnPlaylistCommand takes one of those ids along with the target node, works out
// the playlist it belongs to and forwards to the branch's playlist operations or to the window.
// Lines with id 0 and empty text act as separators between the groups of each menu.
constexpr Line kSeparator{0, u""};

}  // namespace

// Returns an empty list when the item is null, has no node data, or is of a type other than the
// three handled here, so no menu is shown for it.
std::vector<CPlaylistBranch::MenuLine> CPlaylistBranch::PlaylistMenuLines(MediaTreeItem item) {
    const tagMediaItemData* data = item != nullptr ? m_pWindow->NodeData(item) : nullptr;
    if (data == nullptr) {
        return {};
    }
    if (data->type == kNodePlaylists) {
        return {{0x30001, u"添加新播放列表(&N)"}};
    }
    if (data->type == kNodePlaylist) {
        std::vector<MediaTreeItem> selected;
        GetSelectedItemsOfType(selected, kNodePlaylist);
        // When the only selected playlist is the default one, it can be neither deleted nor
        // renamed, so those lines are left out.
        const bool onlyDefault = selected.size() == 1 && IsDefaultPlaylist(selected.front());
        std::vector<Line> lines{{0x3000D, u"播放该列表(&P)"}};
        // This line appears only for exactly one selected playlist that is not
        // m_ConfigPlaylistItem; with two playlists selected it is hidden.
        if (selected.size() == 1 && selected.front() != m_ConfigPlaylistItem) {
            lines.push_back({0x3000C, u"设为默认播放列表(&M)"});
        }
        // With the default playlist and one other selected, the size is 2 and onlyDefault is
        // false, so delete is offered.
        if (!selected.empty() && !onlyDefault) {
            lines.push_back({0x30003, u"删除所选播放列表(&D)..."});
        }
        // With no playlist selected, onlyDefault is false, so rename is still offered.
        if (!onlyDefault) {
            lines.push_back({0x30002, u"重命名(&R)"});
        }
        lines.insert(lines.end(), {kSeparator,
                                   {0x30004, u"添加文件(&F)..."},
                                   {0x30005, u"添加文件夹(&G)..."},
                                   kSeparator,
                                   {0x30007, u"清空播放列表(&C)"},
                                   kSeparator,
                                   {0x30008, u"全选(&A)"},
                                   kSeparator,
                                   {0x30001, u"添加新播放列表(&N)"}});
        return lines;
    }
    if (data->type == kNodePlaylistEntry) {
        std::vector<MediaTreeItem> selected;
        GetSelectedItemsOfType(selected, kNodePlaylistEntry);
        if (selected.empty()) {
            return {};
        }
        // Only the first selected entry decides the line: Stop if it is the item now playing,
        // otherwise Play.
        const bool current = m_pWindow->CurrentItem() == selected.front();
        return {current ? Line{0x3000A, u"停止(&S)"} : Line{0x30009, u"播放(&P)"},
                {0x3000B, u"定位文件(&L)..."},
                {0x30006, u"从列表删除(&K)"},
                kSeparator,
                {0x30004, u"添加文件(&F)..."},
                {0x30005, u"添加文件夹(&G)..."},
                kSeparator,
                {0x30008, u"全选(&A)"},
                kSeparator,
                {0x30001, u"添加新播放列表(&N)"},
                kSeparator,
                {0x3000E, u"属性(&R)"}};
    }
    return {};
}

// Carries out a menu or tool bar command id on item. When the item or its node data is null,
// nothing happens.
void CPlaylistBranch::OnPlaylistCommand(uint32_t id, MediaTreeItem item) {
    tagMediaItemData* data = item != nullptr ? m_pWindow->NodeData(item) : nullptr;
    if (data == nullptr) {
        return;
    }
    // The playlist a command acts on: the node, or an entry's playlist.
    const MediaTreeItem playlistItem =
        data->type == kNodePlaylistEntry ? m_pWindow->Parent(item) : item;
    // This may be null, for example for the playlists root, so each case that needs a playlist
    // checks it first.
    tagPlaylist* playlist = PlaylistOf(playlistItem);
    switch (id) {
        case 0x30001:
            // A new playlist is added whatever type the target node has.
            AddPlaylist(NewPlaylistRecord(NewPlaylistName()), kPlaylistNew);
            break;
        case 0x30002:
            if (data->type == kNodePlaylist && playlist != nullptr) {
                BeginRenamePlaylist(playlist->name, item);
            }
            break;
        case 0x30003: {
            std::vector<MediaTreeItem> selected;
            GetSelectedItemsOfType(selected, kNodePlaylist);
            // The tool bar's target counts when no playlist is selected.
            if (selected.empty() && data->type == kNodePlaylist) {
                selected.push_back(item);
            }
            // Every selected playlist is deleted in turn, including the default one if it is part
            // of a larger selection.
            for (MediaTreeItem each : selected) {
                DeletePlaylist(each, true);
            }
            break;
        }
        case 0x30004:
            if (playlist != nullptr) {
                // The chooser returns an empty list on cancel or failure, so nothing is added
                // then.
                for (const plat::WString& path : m_pWindow->ChooseFiles(
                         u"选择文件添加到播放列表 \"" + playlist->name + u"\"")) {
                    AddMediaToPlaylist(path, playlistItem, kEntryFromFiles);
                }
            }
            break;
        case 0x30005:
            if (playlist != nullptr) {
                const plat::WString folder = m_pWindow->ChooseFolder(
                    u"选择文件夹中的文件添加到播放列表 \"" + playlist->name + u"\"");
                if (!folder.empty()) {
                    // The folder gets a wildcard for all files appended, so AddFolderToPlaylist
                    // receives a search pattern rather than a bare folder.
                    AddFolderToPlaylist(folder + u"\\*.*", playlistItem);
                }
            }
            break;
        case 0x30006: {
            std::vector<MediaTreeItem> selected;
            GetSelectedItemsOfType(selected, kNodePlaylistEntry);
            // As with deleting playlists, a clicked entry counts only when no entry is selected.
            if (selected.empty() && data->type == kNodePlaylistEntry) {
                selected.push_back(item);
            }
            for (MediaTreeItem each : selected) {
                RemovePlaylistEntry(each);
            }
            break;
        }
        case 0x30007:
            // Clearing acts only on a playlist node, never on an entry's parent.
            if (data->type == kNodePlaylist) {
                ClearPlaylist(item);
            }
            break;
        case 0x30008:
            SelectSiblings(item);
            break;
        case 0x30009:
            PlayPlaylistEntry(item);
            break;
        case 0x3000A:
            m_pWindow->StopPlayback();
            break;
        case 0x3000B:
            if (tagLocalMedia* media = EntryOf(item)) {
                m_pWindow->LocateFile(media->path);
            }
            break;
        case 0x3000C:
            SetDefaultPlaylist(item);
            break;
        case 0x3000D:
            if (data->type == kNodePlaylist && playlist != nullptr) {
                // Expands a collapsed playlist before asking for its first child, then plays that
                // child; an empty playlist plays nothing.
                if (!m_pWindow->IsExpanded(item)) {
                    m_pWindow->Expand(item);
                }
                if (MediaTreeItem first = m_pWindow->FirstChild(item)) {
                    PlayPlaylistEntry(first);
                }
            }
            break;
        case 0x3000E:
            if (tagLocalMedia* media = EntryOf(item)) {
                m_pWindow->ShowLocalMediaProperties(media);
            }
            break;
        default:
            // The play modes; the sort items (0x30040, 0x30041) and unknown
            // commands do nothing.
            if (IsPlayModeCommand(id)) {
                // The new mode is derived from the current one, so the same command can give a
                // different mode depending on what is set now.
                m_pWindow->SetPlayMode(PlayModeAfterCommand(id, m_pWindow->GetPlayMode()));
            }
            break;
    }
}
