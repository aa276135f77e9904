// The music catalogue's records (declared with the shared records) and
// freeing a posted list nobody took.
#pragma once

#include "mlr/music_records.h"

// Frees a list with its records.
void FreeMusicGenres(MusicGeneraList* list);
void FreeMusicSongs(MusicChannelList* list);
