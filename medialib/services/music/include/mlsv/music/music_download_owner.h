// What the music catalogue download needs of the media tree window: where
// to post the lists, the window-level genre download flag and refresh time,
// a genre's flag and refresh time by its id, a format's icon and the
// catalogue host.
//
// The download task runs on the catalogue's worker thread and reaches genre
// records only through the calls by id, which the window serialises with
// its own thread (a genre may be deleted meanwhile; then they do nothing).
// Every call may come from the worker; tests use a fake.
#pragma once

#include <cstdint>

#include "platform/codepage.h"
#include "platform/ui/types.h"

class IMusicDownloadOwner {
public:
    virtual ~IMusicDownloadOwner() = default;

    // The window the lists are posted to.
    virtual plat::ui::Hwnd GetMusicWindow() = 0;
    // The window's genre list download flag and genre file refresh time
    // (atomics in the window).
    virtual bool IsGenreListDownloading() = 0;
    virtual void SetGenreListDownloading(bool running) = 0;
    virtual int32_t GetGenreListRefreshTime() = 0;
    virtual void SetGenreListRefreshTime(int32_t seconds) = 0;
    // A genre's song download has ended: clear its running flag.
    virtual void EndGenreSongsDownload(int64_t genreId) = 0;
    // A genre's songs file gave its refresh time.
    virtual void SetGenreRefreshTime(int64_t genreId, int32_t seconds) = 0;
    // The window's icon for a file format (".mp3").
    virtual int32_t GetFormatIcon(const plat::WString& format) = 0;
    // The catalogue's web host (the search links' host).
    virtual plat::WString GetCatalogueHost() = 0;
};
