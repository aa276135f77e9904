// The Castdeck build: its flavour. It names itself
// apart; its own language file and control come with its view.
#include "deck_flavour.h"

const DeckFlavour& ThisDeck() {
    static const DeckFlavour flavour{"Castdeck", "language\\Chinese (Simple)\\strings.xml",
                                     "VIREON.VireonCtrl.1"};
    return flavour;
}
