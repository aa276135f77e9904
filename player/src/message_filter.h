// The player loop's one message filter: every message of the loop goes to
// the current view's dispatcher before it is translated and dispatched.
// Both builds share it (CTunedeckMessageFilter, CCastdeckMessageFilter);
// the view's own kind decides what its dispatcher does.
#pragma once

#include "player_view.h"

class CDeckMessageFilter {
public:
    // 1 consumed; 0 passed on, and always 0 without a view.
    static int32_t PreTranslateMessage(CTunedeckView* view, const plat::ui::Msg& msg) {
        return view != nullptr ? view->PreTranslateMessage(msg) : 0;
    }
};

using CTunedeckMessageFilter = CDeckMessageFilter;
using CCastdeckMessageFilter = CDeckMessageFilter;
