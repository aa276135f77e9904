#include "mlsv/music/music_records.h"

namespace {

constexpr size_t kMaxQueryFormat = 9;

}  // namespace

void DeriveFileFormat(tagMusicChannel& song) {
    for (const plat::WString& url : song.URLs) {
        const size_t dot = url.rfind(u'.');
        if (dot == plat::WString::npos) {
            continue;
        }
        plat::WString tail = url.substr(dot);
        const size_t query = tail.find(u'?');
        if (query == plat::WString::npos) {
            song.FileFormat = std::move(tail);
            return;
        }
        if (query >= 1 && query <= kMaxQueryFormat) {
            song.FileFormat = tail.substr(0, query);
            return;
        }
    }
}

void FreeMusicGenres(MusicGeneraList* list) {
    if (list == nullptr) {
        return;
    }
    for (tagMusicGenera* genre : *list) {
        delete genre;
    }
    delete list;
}

void FreeMusicSongs(MusicChannelList* list) {
    if (list == nullptr) {
        return;
    }
    for (tagMusicChannel* song : *list) {
        delete song;
    }
    delete list;
}
