// The music charts: genre and song lists merged into the tree, the song's
// text, menu and properties, and playing a song.
#include "mlc/music_chart_branch.h"

#include <set>

#include "mlc/playlist_branch.h"

// The destructor calls FreeAll as well. Because FreeAll clears the map at its end, a second call
// after the window's own FreeMusicNodes finds nothing and frees nothing.
CMusicChartBranch::~CMusicChartBranch() {
    FreeAll();
}

// For each genre it frees the placeholder data first, then each song's record and data, then the
// genre's own record and data. No tree node is deleted here. The window must still answer NodeData
// and FirstChild while this runs.
void CMusicChartBranch::FreeAll() {
    for (auto& [id, genre] : m_MusicGeneraMap) {
        // The placeholder, when still there, is the first child: looked at
        // before any child's data is gone.
        if (MediaTreeItem first = m_pWindow->FirstChild(genre.item)) {
            tagMediaItemData* data = m_pWindow->NodeData(first);
            if (data != nullptr && data->type == kNodePlaceholder) {
                m_pWindow->FreeNodeData(data);
            }
        }
        // Song nodes are taken from genre.songs, not from the tree, so only nodes that
        // OnMusicSongs entered in the map are freed here.
        for (auto& [songId, song] : genre.songs) {
            tagMediaItemData* data = m_pWindow->NodeData(song);
            delete static_cast<tagMusicChannel*>(data->record);
            m_pWindow->FreeNodeData(data);
        }
        tagMediaItemData* data = m_pWindow->NodeData(genre.item);
        delete static_cast<tagMusicGenera*>(data->record);
        m_pWindow->FreeNodeData(data);
    }
    m_MusicGeneraMap.clear();
}

// The placeholder is a last child labelled kUpdatingText whose data has the placeholder type, and
// RemovePlaceholder finds it by that type. If the insert fails, no node owns the data, so it is
// freed at once.
void CMusicChartBranch::AddPlaceholder(MediaTreeItem parent) {
    auto* data = new tagMediaItemData;
    data->type = kNodePlaceholder;
    if (m_pWindow->InsertLast(parent, kUpdatingText, data, false) == nullptr) {
        m_pWindow->FreeNodeData(data);
    }
}

// Takes ownership of the list and of every record in it. Each record either becomes a new node's
// record or is deleted, and the list is deleted at the end. Returns 1 only for a null list.
int32_t CMusicChartBranch::OnMusicGenres(MusicGeneraList* genres) {
    if (genres == nullptr) {
        return 1;
    }
    const MediaTreeItem charts = m_pWindow->MusicChartsNode();
    // An empty list keeps the placeholder, so the charts node still shows its updating text. Even
    // so, the removal pass below still drops every known genre.
    if (!genres->empty()) {
        RemovePlaceholder(charts);
    }
    // First pass: collect the listed ids, then remove every known genre that is not among them,
    // together with its songs, placeholder and node.
    std::set<int64_t> listed;
    for (const tagMusicGenera* genre : *genres) {
        listed.insert(genre->ID);
    }
    for (auto it = m_MusicGeneraMap.begin(); it != m_MusicGeneraMap.end();) {
        if (listed.count(it->first) == 0) {
            RemoveGenre(it->second);
            it = m_MusicGeneraMap.erase(it);
        } else {
            ++it;
        }
    }
    // Second pass, in list order: a known id updates the kept record and a new id is appended. A
    // repeated id counts as known the second time. For example, {4, A}, {4, B} appends one node
    // titled A whose record ends up named B.
    for (tagMusicGenera* genre : *genres) {
        auto known = m_MusicGeneraMap.find(genre->ID);
        if (known != m_MusicGeneraMap.end()) {
            // The node keeps its text; the record takes the new name.
            if (tagMusicGenera* kept = GenreOf(known->second.item)) {
                kept->Name = genre->Name;
            }
            delete genre;
            continue;
        }
        auto* data = new tagMediaItemData;
        data->type = kNodeMusicGenre;
        data->record = genre;
        const MediaTreeItem item = m_pWindow->InsertLast(charts, genre->Name, data, false);
        // On a failed insert both the record and the data are freed, and the id never enters the
        // map.
        if (item == nullptr) {
            delete genre;
            m_pWindow->FreeNodeData(data);
            continue;
        }
        m_MusicGeneraMap[genre->ID].item = item;
        // Each new genre gets its own placeholder, which stays until that genre's first non-empty
        // song list arrives.
        AddPlaceholder(item);
    }
    delete genres;
    m_pWindow->RefreshTree();
    // Runs after the refresh, so the charts node opens only when it is the node the window is
    // waiting on.
    ExpandIfPending(charts);
    return 0;
}

// Always deletes the genre id, and a null id counts as genre 0. It returns 0 in every case. Songs
// for an id that is not in the map, or whose node no longer carries genre data, are freed whole
// and the tree is left as it is.
int32_t CMusicChartBranch::OnMusicSongs(MusicChannelList* songs, int64_t* genreId) {
    const int64_t id = genreId != nullptr ? *genreId : 0;
    delete genreId;
    if (songs == nullptr) {
        return 0;
    }
    auto found = m_MusicGeneraMap.find(id);
    if (found == m_MusicGeneraMap.end() || GenreOf(found->second.item) == nullptr) {
        FreeMusicSongs(songs);  // the genre went meanwhile
        return 0;
    }
    GenreEntry& genre = found->second;
    if (!songs->empty()) {
        RemovePlaceholder(genre.item);
    }
    // The same two passes as for genres: songs missing from the list are removed, then known ids
    // are updated and new ones are appended.
    std::set<int64_t> listed;
    for (const tagMusicChannel* song : *songs) {
        listed.insert(song->ID);
    }
    for (auto it = genre.songs.begin(); it != genre.songs.end();) {
        if (listed.count(it->first) == 0) {
            RemoveSong(it->second);
            it = genre.songs.erase(it);
        } else {
            ++it;
        }
    }
    for (tagMusicChannel* song : *songs) {
        auto known = genre.songs.find(song->ID);
        if (known != genre.songs.end()) {
            // A known song keeps its node and record, and its text is rebuilt from the updated
            // record. For example, "Two" with a new artist Bo becomes "Two(Bo)".
            if (tagMusicChannel* kept = SongOf(known->second)) {
                // The size text stays as first received.
                kept->Title = song->Title;
                kept->Artist = song->Artist;
                kept->FileFormat = song->FileFormat;
                kept->URLs = song->URLs;
                m_pWindow->SetNodeText(known->second, SongText(*kept));
            }
            delete song;
            continue;
        }
        auto* data = new tagMediaItemData;
        data->type = kNodeSong;
        data->record = song;
        const MediaTreeItem item = m_pWindow->InsertLast(genre.item, SongText(*song), data, false);
        if (item == nullptr) {
            delete song;
            m_pWindow->FreeNodeData(data);
            continue;
        }
        genre.songs[song->ID] = item;
    }
    delete songs;
    m_pWindow->RefreshTree();
    ExpandIfPending(genre.item);
    return 0;
}

// Title One with artist Ann gives "One(Ann)"; an empty artist gives "One".
plat::WString CMusicChartBranch::SongText(const tagMusicChannel& song) {
    if (song.Artist.empty()) {
        return song.Title;
    }
    return song.Title + u"(" + song.Artist + u")";
}

std::vector<std::pair<uint32_t, const char16_t*>> CMusicChartBranch::MusicMenuLines(
    MediaTreeItem item) {
    // SongOf is null for genre and placeholder nodes and for a null item, so only song nodes get
    // the single properties line.
    if (SongOf(item) == nullptr) {
        return {};
    }
    return {{kCommandSongProperties, u"属性(&R)"}};
}

void CMusicChartBranch::OnMusicCommand(uint32_t id, MediaTreeItem item) {
    const tagMusicChannel* song = SongOf(item);
    if (id != kCommandSongProperties || song == nullptr) {
        return;
    }
    // An empty size or artist is shown as the unknown text; the title is passed as it is.
    const plat::WString unknown = u"未知";
    m_pWindow->ShowSongProperties(song->Title, song->FileSize.empty() ? unknown : song->FileSize,
                                  song->Artist.empty() ? unknown : song->Artist);
}

plat::WString CMusicChartBranch::ChooseSongUrl(MediaTreeItem item) {
    const tagMusicChannel* song = SongOf(item);
    if (song == nullptr || song->URLs.empty()) {
        return {};
    }
    const uint32_t count = static_cast<uint32_t>(song->URLs.size());
    // The value from RandomBelow is checked against count. A value at or above count yields an
    // empty address, and PlaySong then does nothing.
    const uint32_t chosen = m_pWindow->RandomBelow(count);
    return chosen < count ? song->URLs[chosen] : plat::WString();
}

// Plays the address, marks the node as current, then reports the address with the song play type.
// An empty address (no song, no addresses, or an empty entry) does none of these.
void CMusicChartBranch::PlaySong(MediaTreeItem item) {
    const plat::WString url = ChooseSongUrl(item);
    if (url.empty()) {
        return;
    }
    m_pWindow->PlayUrl(url);
    m_pWindow->SetCurrentItem(item);
    m_pWindow->ReportLocalPlay(url, kPlayTypeSong);
}

// A genre that a newer list removed is not found by its id, and a node whose data is no longer a
// genre is skipped, so a late call from the worker changes nothing.
void CMusicChartBranch::EndGenreSongsDownload(int64_t genreId) {
    auto found = m_MusicGeneraMap.find(genreId);
    if (found != m_MusicGeneraMap.end()) {
        if (tagMusicGenera* genre = GenreOf(found->second.item)) {
            genre->downloadRunning = 0;
        }
    }
}

void CMusicChartBranch::SetGenreRefreshTime(int64_t genreId, int32_t seconds) {
    auto found = m_MusicGeneraMap.find(genreId);
    if (found != m_MusicGeneraMap.end()) {
        if (tagMusicGenera* genre = GenreOf(found->second.item)) {
            genre->refreshTime = seconds;
        }
    }
}

// Null for an unknown id; the map holds only genres whose node was inserted.
MediaTreeItem CMusicChartBranch::GenreNode(int64_t genreId) const {
    auto found = m_MusicGeneraMap.find(genreId);
    return found != m_MusicGeneraMap.end() ? found->second.item : nullptr;
}

MediaTreeItem CMusicChartBranch::SongNode(int64_t genreId, int64_t songId) const {
    auto found = m_MusicGeneraMap.find(genreId);
    if (found == m_MusicGeneraMap.end()) {
        return nullptr;
    }
    auto song = found->second.songs.find(songId);
    return song != found->second.songs.end() ? song->second : nullptr;
}

// Null for a null item, missing data or a node of another type, so placeholder and song nodes
// never yield a genre record.
tagMusicGenera* CMusicChartBranch::GenreOf(MediaTreeItem item) {
    const tagMediaItemData* data = item != nullptr ? m_pWindow->NodeData(item) : nullptr;
    return data != nullptr && data->type == kNodeMusicGenre
               ? static_cast<tagMusicGenera*>(data->record)
               : nullptr;
}

tagMusicChannel* CMusicChartBranch::SongOf(MediaTreeItem item) {
    const tagMediaItemData* data = item != nullptr ? m_pWindow->NodeData(item) : nullptr;
    return data != nullptr && data->type == kNodeSong ? static_cast<tagMusicChannel*>(data->record)
                                                      : nullptr;
}

// Only the first child is checked, which is where AddPlaceholder's node sits in a newly created
// node. The node is deleted first, then its data is freed.
void CMusicChartBranch::RemovePlaceholder(MediaTreeItem parent) {
    const MediaTreeItem first = m_pWindow->FirstChild(parent);
    tagMediaItemData* data = first != nullptr ? m_pWindow->NodeData(first) : nullptr;
    if (data != nullptr && data->type == kNodePlaceholder) {
        m_pWindow->DeleteNode(first, false);
        m_pWindow->FreeNodeData(data);
    }
}

// The data is read before the node is deleted. The record and data are freed only if the node had
// data.
void CMusicChartBranch::RemoveSong(MediaTreeItem item) {
    tagMediaItemData* data = m_pWindow->NodeData(item);
    // The current and the last played item must not keep the record.
    m_pWindow->DeleteNode(item, false);
    if (data != nullptr) {
        delete static_cast<tagMusicChannel*>(data->record);
        m_pWindow->FreeNodeData(data);
    }
}

// Songs and the placeholder go first. Then the pending expansion is cleared if it names this node,
// so ExpandIfPending can never match the deleted node. The genre node goes last, and the caller
// erases the map entry.
void CMusicChartBranch::RemoveGenre(GenreEntry& genre) {
    for (auto& [songId, song] : genre.songs) {
        RemoveSong(song);
    }
    genre.songs.clear();
    RemovePlaceholder(genre.item);
    if (m_pWindow->PendingExpandItem() == genre.item) {
        m_pWindow->PendingExpandItem() = nullptr;
    }
    tagMediaItemData* data = m_pWindow->NodeData(genre.item);
    m_pWindow->DeleteNode(genre.item, false);
    if (data != nullptr) {
        delete static_cast<tagMusicGenera*>(data->record);
        m_pWindow->FreeNodeData(data);
    }
}

// Acts only on the node the window is waiting on, and only when it is collapsed. The pending mark
// is cleared only when it expands, so a pending node that is already expanded stays pending.
void CMusicChartBranch::ExpandIfPending(MediaTreeItem item) {
    MediaTreeItem& pending = m_pWindow->PendingExpandItem();
    if (pending == item && !m_pWindow->IsExpanded(item)) {
        m_pWindow->Expand(item);
        pending = nullptr;
    }
}
