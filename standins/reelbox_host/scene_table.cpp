// The demo scenes, in the order --demo runs them. A branch adds its scene
// as one declaration and one table line.
#include "host_scenes.h"

namespace reelbox_host {

bool SceneControlTree(ReelboxHost& host, const std::string& folder);
bool SceneControlBars(ReelboxHost& host, const std::string& folder);
bool SceneLocalMedia(ReelboxHost& host, const std::string& folder);
bool ScenePlaylists(ReelboxHost& host, const std::string& folder);
bool SceneDownloads(ReelboxHost& host, const std::string& folder);
bool SceneUserVideo(ReelboxHost& host, const std::string& folder);
bool SceneUploadSpeed(ReelboxHost& host, const std::string& folder);

namespace {

const DemoScene kScenes[] = {
    {"control-tree", &SceneControlTree},
    {"control-bars", &SceneControlBars},
    {"local-media", &SceneLocalMedia},
    {"playlists", &ScenePlaylists},
    {"downloads", &SceneDownloads},
    {"uservideo", &SceneUserVideo},
    {"upload-speed", &SceneUploadSpeed},
};

}  // namespace

std::span<const DemoScene> DemoScenes() {
    return kScenes;
}

}  // namespace reelbox_host
