// The callbacks a program registers once for all boxes. Every box refers to
// the one table, so a callback registered after a box was made still reaches
// it.
#pragma once

#include <atomic>

#include "osd/panelkit.h"

namespace osd {

struct CallbackTable {
    std::atomic<PanelkitCheckCallback> setChecked{nullptr};
    std::atomic<PanelkitCheckCallback> getChecked{nullptr};
    std::atomic<PanelkitResultCallback> result{nullptr};
};

}  // namespace osd
