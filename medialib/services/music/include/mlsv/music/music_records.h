// The music catalogue's records (declared with the shared records) and what
// the catalogue download does with them: the song's format from its
// addresses, and freeing a posted list nobody took.
#pragma once

#include "mlr/music_records.h"

// The format from the addresses: the text from the last dot of the first
// address that gives one (up to a query of 1 to 9 characters).
void DeriveFileFormat(tagMusicChannel& song);

// Frees a list with its records.
void FreeMusicGenres(MusicGeneraList* list);
void FreeMusicSongs(MusicChannelList* list);
