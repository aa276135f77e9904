// What tells the two builds of the player library apart. The shared code
// reads the flavour of the library it is linked into; the build file of each
// library defines it.
#pragma once

#include <memory>

#include "callback_table.h"

class CTunedeckView;

struct DeckFlavour {
    // The build's word: "Tunedeck" or "Castdeck". Window classes carry it,
    // so two builds in one process never share a class (or its procedure).
    const char* name;
    // The language file under the host folder (ANSI, backslashes).
    const char* languageFile;
    // The hosted control's programmatic id.
    const char* controlProgId;
    // The video-on-demand build clears the advertising cache at each view;
    // the other one is the online-TV build.
    bool videoOnDemand;
};

// The flavour of this library (defined once per build).
const DeckFlavour& ThisDeck();

// A new view of this build's kind (defined once per build, beside the
// flavour).
std::unique_ptr<CTunedeckView> MakeDeckView(PlayerCallBackTable& callbacks);
