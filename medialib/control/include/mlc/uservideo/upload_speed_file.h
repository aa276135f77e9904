// The upload speed setting kept per user: "<folder>\UploadSpeedMode<id>.xml"
// in the user-video folder, a one-element XML file
//   <?xml version='1.0' encoding='utf-8' ?>CR LF
//   <uploadspeedmode mode="3" maxspeedlimit="512"/>
// (maxspeedlimit only for mode 3). The tree window sets the folder once when
// it is made; the speed dialog's owner saves a confirmed change and the
// user-video branch reads it back when it is built.
#pragma once

#include <cstdint>
#include <string>

#include "mlsv/bus/upload_senders.h"

inline constexpr int32_t kUploadSpeedMin = 10;
inline constexpr int32_t kUploadSpeedMax = 2048;

// Sets the process-wide user-video folder ("<data folder>\UGC").
void SetUserVideoFolder(const std::u16string& folder);

// The user's file, or empty when the user id or the folder is empty, or
// when the id could leave the folder ("\", "/", ":" or "..").
std::u16string GetUploadSpeedModeFile(const std::u16string& userId);

// Replaces the user's file with `setting`; nothing for an empty path.
void SaveUploadSpeedMode(const tagUploadSpeedSetting& setting, const std::u16string& userId);

// Reads the user's file into `setting`: mode 1 or 2 as stored, mode 3 with
// a limit of 10 to 2048 KB/s; anything else (no file, malformed, other
// modes, a limit out of range) leaves mode 1 and the speed as it was.
void LoadUploadSpeedMode(const std::u16string& userId, tagUploadSpeedSetting& setting);

// Whether a setting chosen in the dialog differs from the current one:
// other mode, or both custom with other speeds.
bool UploadSpeedChanged(const tagUploadSpeedSetting& current, const tagUploadSpeedSetting& chosen);

// A number the way the C runtime's wide atoi reads it: leading blanks, an
// optional sign, decimal digits up to the first other character; 0 when
// there are none, clamped to int32.
int32_t LeadingDecimal(std::u16string_view text);
