// The local media demo's equipment: a folder of real media files (MP3 with
// ID3 tags, RealMedia with a header) in the test root, and the file-type
// icons the player package's set-up registers.
#pragma once

#include <string>
#include <vector>

#include "platform/codepage.h"

namespace reelbox_host {

// Registers DefaultIcon entries of the video types (the host program's
// icons) in the classes root, as the package's set-up does; music types
// keep none, so they show the host's icon 176.
void RegisterMediaTypeIcons();

// Writes the demo's media files into `folder` (Windows form, made when
// missing) and returns their paths; empty when a file cannot be written.
std::vector<plat::WString> WriteDemoMedia(const plat::WString& folder);

}  // namespace reelbox_host
