// CMusicChartBranch: the music charts of the media tree. Under the node
// "音乐榜单" each genre of the catalogue is a node whose record is a
// tagMusicGenera, each song of a genre a node whose record is a
// tagMusicChannel. The lists arrive as posted messages; later lists refresh
// the branch in place (new records appended, missing ones removed, known
// ones updated). Everything runs on the window's thread. The window asks
// for the lists when a collapsed charts or genre node is clicked and keeps
// that node as the one to expand when its list comes.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "mlc/branch_window.h"
#include "mlsv/music/music_records.h"

inline constexpr char16_t kUpdatingText[] = u"正在更新...";
inline constexpr uint32_t kCommandSongProperties = 0x60001;

class CMusicChartBranch {
public:
    explicit CMusicChartBranch(IBranchWindow* window) : m_pWindow(window) {}
    ~CMusicChartBranch();
    CMusicChartBranch(const CMusicChartBranch&) = delete;
    CMusicChartBranch& operator=(const CMusicChartBranch&) = delete;

    // Frees every genre and song with its node data (the window's
    // destruction; the nodes go with the tree).
    void FreeAll();

    // Gives the charts node its placeholder (the window's creation).
    void AddPlaceholder(MediaTreeItem parent);

    // WM_MTL_MUSIC_GENRES: takes the list and its records. 1 for no list.
    int32_t OnMusicGenres(MusicGeneraList* genres);
    // WM_MTL_MUSIC_SONGS: takes the list, its records and the id.
    int32_t OnMusicSongs(MusicChannelList* songs, int64_t* genreId);

    // "Title(Artist)", or the title alone.
    static plat::WString SongText(const tagMusicChannel& song);
    // The context menu of a song node: (id, text) lines; empty for others.
    std::vector<std::pair<uint32_t, const char16_t*>> MusicMenuLines(MediaTreeItem item);
    void OnMusicCommand(uint32_t id, MediaTreeItem item);
    // One of the song's play addresses, chosen at random (each equally
    // often); empty when it has none.
    plat::WString ChooseSongUrl(MediaTreeItem item);
    // A double click: plays ChooseSongUrl's address (nothing when empty).
    void PlaySong(MediaTreeItem item);

    // The catalogue worker's calls, served on the window's thread by id (a
    // genre may be gone by then).
    void EndGenreSongsDownload(int64_t genreId);
    void SetGenreRefreshTime(int64_t genreId, int32_t seconds);

    MediaTreeItem GenreNode(int64_t genreId) const;
    MediaTreeItem SongNode(int64_t genreId, int64_t songId) const;
    // The genre record of a genre node, else null.
    tagMusicGenera* GenreOf(MediaTreeItem item);

private:
    struct GenreEntry {
        MediaTreeItem item = nullptr;
        std::map<int64_t, MediaTreeItem> songs;  // song id to song node
    };
    tagMusicChannel* SongOf(MediaTreeItem item);
    // Deletes the first child when it is the placeholder.
    void RemovePlaceholder(MediaTreeItem parent);
    void RemoveSong(MediaTreeItem item);
    void RemoveGenre(GenreEntry& genre);
    void ExpandIfPending(MediaTreeItem item);

    IBranchWindow* m_pWindow;
    std::map<int64_t, GenreEntry> m_MusicGeneraMap;
};
