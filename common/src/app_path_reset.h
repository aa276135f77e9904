// The path service keeps every value once worked out. Resetting it forgets
// them all, as at the start of a process, so the next call works each value
// out again from the system and the registered configuration. Tests use it
// to start clean.
#pragma once

void ResetAppPath();
