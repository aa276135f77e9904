// The demo scenes, in the order --demo runs them. A branch adds its scene
// as one declaration and one table line.
#include "host_scenes.h"

namespace reelbox_host {

bool SceneControlTree(ReelboxHost& host, const std::string& folder);
bool SceneControlBars(ReelboxHost& host, const std::string& folder);

namespace {

const DemoScene kScenes[] = {
    {"control-tree", &SceneControlTree},
    {"control-bars", &SceneControlBars},
};

}  // namespace

std::span<const DemoScene> DemoScenes() {
    return kScenes;
}

}  // namespace reelbox_host
