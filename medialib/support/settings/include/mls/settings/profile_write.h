// The media library's writer of INI settings, with the readers' placement
// of bare file names (profile_read.h). The file format and the writing rules
// (a key replaced in place or added at the end of its section, a missing
// section appended, other lines kept, the file's encoding kept, written
// atomically; a missing file is made, its folder never) are the platform's
// (platform/profile_write.h).
#pragma once

// Sets `key` in `section` of `fileName` to `value`. False when the file
// cannot be written, its folder is missing, or the placed path does not fit
// in 520 characters.
bool WriteProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                        const char16_t* fileName);
