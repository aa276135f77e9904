// The music catalogue's records: one genre and one song. The catalogue
// download makes them and posts them to the media tree window in a vector
// (WM_MTL_MUSIC_GENRES, WM_MTL_MUSIC_SONGS); from then on the window's
// handler owns the vector and its records. The hover tip reads songs too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/codepage.h"

// Seconds a catalogue file stays fresh unless the file says otherwise.
inline constexpr int32_t kMusicRefreshSeconds = 7200;

struct tagMusicGenera {
    int64_t ID = 0;
    plat::WString Name;
    // The genre's songs are being downloaded; set and read on the window's
    // thread, cleared there when the download task ends.
    int32_t downloadRunning = 0;
    int32_t songsPosted = 0;
    // The music chart view's own nodes of the genre's songs.
    std::vector<void*> songNodes;
    int32_t refreshTime = kMusicRefreshSeconds;
};

struct tagMusicChannel {
    int64_t ID = 0;
    plat::WString Title;
    plat::WString Artist;
    plat::WString FileFormat;  // with its leading dot
    plat::WString FileSize;    // as the catalogue writes it
    plat::WString spare;       // always empty
    std::vector<plat::WString> URLs;
    int32_t iconIndex = 0;

    // Sets FileFormat from the addresses: the text from the last dot of the
    // first address that gives one. A dotless address is skipped; a tail
    // with a query gives its part before the "?" when that is 1 to 9
    // characters long. When no address gives one, FileFormat is left as it is.
    void DeriveFileFormat();
};

inline void tagMusicChannel::DeriveFileFormat() {
    constexpr size_t kMaxQueryFormat = 9;
    for (const plat::WString& url : URLs) {
        const size_t dot = url.rfind(u'.');
        if (dot == plat::WString::npos) {
            continue;
        }
        plat::WString tail = url.substr(dot);
        const size_t query = tail.find(u'?');
        if (query == plat::WString::npos) {
            FileFormat = std::move(tail);
            return;
        }
        if (query >= 1 && query <= kMaxQueryFormat) {
            FileFormat = tail.substr(0, query);
            return;
        }
    }
}

using MusicGeneraList = std::vector<tagMusicGenera*>;
using MusicChannelList = std::vector<tagMusicChannel*>;
