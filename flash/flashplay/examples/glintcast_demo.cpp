// glintcast_demo FOLDER: Glintcast's pop-up over a patterned desktop and a
// child window in a player window, on a 1920 x 1080 headless screen with a
// 40-pixel taskbar; writes popup.png, child.png and screen.png into FOLDER.
// Test equipment: it runs against the stand-in Flash control, in a
// temporary root unless VXT_ROOT names one.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "glintcast_scene.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: glintcast_demo FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    setenv("VXT_DISPLAY", "headless", 1);
    std::string root;
    if (getenv("VXT_ROOT") == nullptr) {
        char pattern[] = "/tmp/glintcast-demo-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::perror("glintcast_demo");
            return 1;
        }
        root = pattern;
        setenv("VXT_ROOT", root.c_str(), 1);
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const glintcast_demo::ScenePictures pictures = glintcast_demo::RunScene();
    bool written = pictures.popup && pictures.child && pictures.screen;
    written = written && pictures.popup->SavePng(folder + "/popup.png") &&
              pictures.child->SavePng(folder + "/child.png") &&
              pictures.screen->SavePng(folder + "/screen.png");
    if (!root.empty()) {
        std::filesystem::remove_all(root, ec);
    }
    if (!written) {
        std::fprintf(stderr, "glintcast_demo: no pictures written\n");
        return 1;
    }
    std::printf("%s/popup.png\n%s/child.png\n%s/screen.png\n", folder.c_str(), folder.c_str(),
                folder.c_str());
    return 0;
}
