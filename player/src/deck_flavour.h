// What tells the two builds of the player library apart. The shared code
// reads the flavour of the library it is linked into; the build file of each
// library defines it.
#pragma once

struct DeckFlavour {
    // The build's word: "Tunedeck" or "Castdeck". Window classes carry it,
    // so two builds in one process never share a class (or its procedure).
    const char* name;
    // The language file under the host folder (ANSI, backslashes).
    const char* languageFile;
    // The hosted control's programmatic id.
    const char* controlProgId;
};

// The flavour of this library (defined once per build).
const DeckFlavour& ThisDeck();
