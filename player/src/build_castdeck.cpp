// The Castdeck build: its flavour and its load and unload. It names itself
// apart; its own language file and control come with its view.
#include "deck_flavour.h"
#include "deck_module.h"

const DeckFlavour& ThisDeck() {
    static const DeckFlavour flavour{"Castdeck", "language\\Chinese (Simple)\\strings.xml",
                                     "VIREON.VireonCtrl.1"};
    return flavour;
}

namespace {

__attribute__((constructor)) void OnLibraryLoad() {
    DeckModuleLoad();
}

__attribute__((destructor)) void OnLibraryUnload() {
    DeckModuleUnload();
}

}  // namespace
