// The vendor's per-user folder and the rule that places bare INI names in
// it; the profile readers and writer share them.
#pragma once

#include <cstdint>

// True on Windows Vista and later: major version above 5; a failed version
// query counts as 6.
bool IsVistaOrLater();

// Copies the vendor's per-user folder (the application-data folder followed
// by "\zorbiant") into `buffer`, the rest of its `capacity` characters
// zeroed. A null buffer or a capacity below 260 is left as it was. The
// folder is looked up until a lookup succeeds and never changes after that;
// a folder that does not fit in 260 characters with its terminator counts
// as a failed lookup (empty).
void GetUserDataFolder(char16_t* buffer, uint32_t capacity);
