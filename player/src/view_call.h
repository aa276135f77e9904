// An export's work handed to the view's own thread. The host may call the
// exports from any of its threads, while the view, its windows and the
// hosted control belong to the thread running Show and may be closing at
// that moment; the work therefore travels as WM_PLAYER_CALL sent to the view
// window and runs only while that window still has its view.
#pragma once

#include <cstdint>
#include <functional>

class CTunedeckView;

struct ViewCall {
    std::function<int32_t(CTunedeckView&)> body;
    int32_t result = 0;
    // False when the view was gone (or the body threw): the caller answers
    // as without a view.
    bool ran = false;
};
