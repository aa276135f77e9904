// Which files count as local media, and the record the finder and the
// playlists make of one.
#pragma once

#include <cstdint>

#include "mlr/store_records.h"
#include "platform/codepage.h"
#include "platform/win_types.h"

// Lower-cases every character of a path in place, the same whatever the
// locale. The whole path is kept: keys of long paths stay distinct.
void ToLowerPath(plat::WString& path);

// For two spellings of a path that differ in letter case only: true unless
// both exist on disk as two files (case twins); a gone file cannot be told
// apart and counts as the same.
bool MayNameOneFile(const plat::WString& a, const plat::WString& b);

// Smallest size of a media file, in bytes.
inline constexpr uint64_t kMinMediaFileSize = 40960;

// True for a readable file of at least 40960 bytes whose extension (after
// the last ".") is one of the media extensions, in any case. `musicFlag`,
// when given, becomes 1 for wma, ra and mp3, else 0.
BOOL IsSupportedMediaFile(const plat::WString& path, int32_t* musicFlag = nullptr);

// True when the extension is wma or mp3, in any case ("ra" is no music here).
BOOL IsMusicFile(const plat::WString& path);

// A new record of a file with its size, extension, name, tags and
// thumbnail path (below `dataFolder`); null when the file cannot be read.
// The caller owns the record.
tagLocalMedia* CreateLocalMediaItem(const plat::WString& path, const plat::WString& dataFolder);
