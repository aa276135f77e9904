// The demo's scene: on a 1920 x 1080 headless screen with a patterned
// desktop and a 40-pixel taskbar, Glintcast shows its pop-up over the
// desktop and a child window inside a player window. The scene runs in the
// calling process (which must use the headless display and a root of its
// own) against the stand-in Flash control beside the program.
#pragma once

#include <string>

#include "platform/ui/gdi.h"

namespace glintcast_demo {

struct ScenePictures {
    plat::ui::BitmapPtr popup;   // the screen where the pop-up is
    plat::ui::BitmapPtr child;   // the screen where the player window is
    plat::ui::BitmapPtr screen;  // the whole screen
};

// Builds the scene, paints it and takes the pictures; the windows are gone
// again afterwards. Empty pictures when the scene could not be built (the
// reason on standard error).
ScenePictures RunScene();

// A part of a bitmap as a new bitmap.
plat::ui::BitmapPtr Crop(const plat::ui::Bitmap& source, const plat::ui::Rect& rect);

}  // namespace glintcast_demo
