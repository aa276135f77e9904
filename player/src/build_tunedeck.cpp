// The Tunedeck build: its flavour and its view.
#include "deck_flavour.h"
#include "player_view.h"

const DeckFlavour& ThisDeck() {
    static const DeckFlavour flavour{"Tunedeck", "language\\Chinese (Simple)\\strings.xml",
                                     "VIREON.VireonCtrl.1", true};
    return flavour;
}

std::unique_ptr<CTunedeckView> MakeDeckView(PlayerCallBackTable& callbacks) {
    return std::make_unique<CTunedeckView>(callbacks);
}
