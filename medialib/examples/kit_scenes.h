// The window kit II's pictures, written by treelist_demo after its own:
// the control's layout with the flat header, the info bar and the tool bar,
// and the kit's pop-ups. Returns false when a picture could not be saved.
#pragma once

#include <string>

bool SaveKitPictures(const std::string& folder);
