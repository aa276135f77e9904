// One updater at a time: the named mutex, and bringing the running one's
// dialog window to the front.
#pragma once

#include <memory>

#include "platform/named_mutex.h"

// Creates the updater's mutex; nullptr when another updater holds it (or it
// may not be opened). The mutex stays held while the object lives.
std::unique_ptr<plat::NamedMutex> TakeUpdaterMutex();

// Restores the window whose class and title are the updater's window name and
// brings it to the foreground; false when no such window exists.
bool BringRunningUpdaterToFront();
