// The tree window's side of the music catalogue for tests: a fake window
// that keeps the posted lists, and the owner calls recorded. Genre records
// are kept by id and changed only on the window's thread: the worker's
// calls post themselves to the window, as the real window serialises them.
#pragma once

#include <atomic>
#include <map>
#include <vector>

#include "mlr/tree_messages.h"
#include "mlsv/music/music_download_owner.h"
#include "mlsv/music/music_records.h"
#include "posted_record_window.h"

// The list flag and counters are atomics because the worker thread sets them directly, while genre
// records change only through posted messages.
class FakeMusicOwner : public IMusicDownloadOwner {
public:
    // Both private messages carry the genre id in WParam; kRefresh also carries the seconds in
    // LParam.
    static constexpr plat::ui::MessageId kEndSongs = 0x8001;
    static constexpr plat::ui::MessageId kRefresh = 0x8002;

    FakeMusicOwner()
        : window([](const PostedRecordWindow::Posted& posted) {
              if (posted.message == WM_MTL_MUSIC_GENRES) {
                  FreeMusicGenres(reinterpret_cast<MusicGeneraList*>(posted.wParam));
              } else if (posted.message == WM_MTL_MUSIC_SONGS) {
                  FreeMusicSongs(reinterpret_cast<MusicChannelList*>(posted.wParam));
                  delete reinterpret_cast<int64_t*>(posted.lParam);
              }
          }) {
        // The app handler applies the worker's end-of-download and refresh notices to the genre
        // map on the window's thread.
        window.SetAppMessageHandler([this](const PostedRecordWindow::Posted& posted) {
            const auto id = static_cast<int64_t>(posted.wParam);
            const auto found = genres.find(id);
            if (posted.message == kEndSongs) {
                if (found != genres.end()) {
                    found->second->downloadRunning = 0;
                }
                // songEnds counts every end, including ends for ids not in the map.
                ++songEnds;
            } else if (posted.message == kRefresh && found != genres.end()) {
                found->second->refreshTime = static_cast<int32_t>(posted.lParam);
            }
        });
    }

    plat::ui::Hwnd GetMusicWindow() override { return window.Handle(); }
    bool IsGenreListDownloading() override { return listRunning.load(); }
    void SetGenreListDownloading(bool running) override {
        // EndDownload calls this on the worker, so listEnds lets a test wait for the end of each
        // list task whatever its outcome.
        listRunning = running;
        if (!running) {
            ++listEnds;
        }
    }
    int32_t GetGenreListRefreshTime() override { return listRefresh.load(); }
    void SetGenreListRefreshTime(int32_t seconds) override { listRefresh = seconds; }
    void EndGenreSongsDownload(int64_t genreId) override {
        // The end is posted rather than applied here, so downloadRunning changes only on the
        // window's thread.
        plat::ui::PostMessage(window.Handle(), kEndSongs, static_cast<plat::ui::WParam>(genreId),
                              0);
    }
    void SetGenreRefreshTime(int64_t genreId, int32_t seconds) override {
        plat::ui::PostMessage(window.Handle(), kRefresh, static_cast<plat::ui::WParam>(genreId),
                              seconds);
    }
    int32_t GetFormatIcon(const plat::WString& format) override {
        // Icons 3 and 4 for .mp3 and .wma and 1 otherwise let tests see which format reached the
        // icon lookup.
        return format == u".mp3" ? 3 : format == u".wma" ? 4 : 1;
    }
    // The tests send requests for this host to the capture server through a port override.
    plat::WString GetCatalogueHost() override { return u"127.0.0.1"; }

    // The genre the window would hold in its map.
    tagMusicGenera* AddGenre(int64_t id) {
        // The fake owns each genre it adds and deletes it in its destructor.
        auto* genre = new tagMusicGenera;
        genre->ID = id;
        genres[id] = genre;
        return genre;
    }
    ~FakeMusicOwner() override {
        window.Drain();
        // The handler reads genres, so it is removed before they are deleted below.
        window.SetAppMessageHandler(nullptr);
        for (auto& [id, genre] : genres) {
            delete genre;
        }
    }

    const MusicGeneraList& GenreList(size_t index = 0) {
        return *reinterpret_cast<MusicGeneraList*>(window.Of(WM_MTL_MUSIC_GENRES).at(index).wParam);
    }
    const MusicChannelList& SongList(size_t index = 0) {
        return *reinterpret_cast<MusicChannelList*>(window.Of(WM_MTL_MUSIC_SONGS).at(index).wParam);
    }
    int64_t SongGenreId(size_t index = 0) {
        return *reinterpret_cast<int64_t*>(window.Of(WM_MTL_MUSIC_SONGS).at(index).lParam);
    }

    PostedRecordWindow window;
    std::atomic<bool> listRunning{false};
    // Starts at kMusicRefreshSeconds until a genre file's UpdateTime replaces it.
    std::atomic<int32_t> listRefresh{kMusicRefreshSeconds};
    std::atomic<int> listEnds{0};
    int songEnds = 0;  // on the window's thread
    std::map<int64_t, tagMusicGenera*> genres;
};
