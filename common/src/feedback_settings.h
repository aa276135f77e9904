// The reporter's process-wide settings. Resetting them gives back what a
// process starts with: no user, level or server chosen yet, and the default
// server and key read again from the environment. Tests use it to start clean.
#pragma once

void ResetFeedbackSettings();
