/*
 * Frees the genre and song lists handed over with the window messages, each record first and then
 * the list, and ignores a null list.
 */
#include "mlsv/music/music_records.h"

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
