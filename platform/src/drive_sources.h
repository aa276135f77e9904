// The sources the drive queries read (drives.h), as last set.
#pragma once

#include <cstdint>

#include "platform/drives.h"

namespace plat::detail {

DriveQuerySources CurrentDriveSources();
// Moves on at every SetDriveQuerySources, so caches of the mounts refresh.
uint64_t DriveSourcesGeneration();

}  // namespace plat::detail
