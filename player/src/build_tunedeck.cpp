// The Tunedeck build: its flavour.
#include "deck_flavour.h"

const DeckFlavour& ThisDeck() {
    static const DeckFlavour flavour{"Tunedeck", "language\\Chinese (Simple)\\strings.xml",
                                     "VIREON.VireonCtrl.1"};
    return flavour;
}
