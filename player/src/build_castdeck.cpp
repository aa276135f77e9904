// The Castdeck build: its flavour and its view, which hosts the online-TV
// service's control.
#include "deck_flavour.h"
#include "player/qurt_control.h"
#include "qurt_view.h"

const DeckFlavour& ThisDeck() {
    static const DeckFlavour flavour{
        "Castdeck", "language\\castdeck\\Chinese (Simple)\\strings.xml", qurt::kProgId, false};
    return flavour;
}

std::unique_ptr<CTunedeckView> MakeDeckView(PlayerCallBackTable& callbacks) {
    return std::make_unique<CqurtPlayerView>(callbacks);
}
