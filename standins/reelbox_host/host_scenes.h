// Demo scenes of the host stand-in: each sets the control up in a state
// worth seeing and saves PNGs into the output folder. One file per scene
// (scene_<name>.cpp); the table in scene_table.cpp lists them.
#pragma once

#include <span>
#include <string>

namespace reelbox_host {

class ReelboxHost;

struct DemoScene {
    const char* name;
    // Sets the scene up on a started host and writes its pictures into
    // `folder`; false when a step failed.
    bool (*run)(ReelboxHost& host, const std::string& folder);
};

std::span<const DemoScene> DemoScenes();

// Saves a window as PNG into `folder`/`name`, with a log line.
bool SaveScenePicture(ReelboxHost& host, const std::string& folder, const std::string& name,
                      bool wholeFrame = true);

}  // namespace reelbox_host
