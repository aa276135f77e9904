// The progress dialog's one overall percentage over a plan of actions: a
// download fills 0 to 95, the other actions share the last 5.
#pragma once

#include <cstdint>

// n actions, kind of the reporting action (2 = download), its index and its
// own percentage. Remembers, for the rest of the process, that a download
// has reported.
int32_t ComputeOverallPercent(int32_t actionCount, int32_t kind, int32_t index, int32_t percent);
