/*
 * Maps one action's own percentage onto the dialog's overall scale, using a process-wide flag that
 * is set once a download reports.
 */
#include "overall_percent.h"

#include <algorithm>
#include <atomic>

#include "manager_states.h"

namespace {
std::atomic<bool> g_downloadSeen{false};
}

int32_t ComputeOverallPercent(int32_t actionCount, int32_t kind, int32_t index, int32_t percent) {
    const float step = actionCount > 1 ? static_cast<float>(5.0 / (actionCount - 1)) : 0.0f;
    const double share = std::clamp(percent, 0, 100) / 100.0;
    double result;
    if (kind == EVENT_KIND_DOWNLOAD) {
        // With 3 actions the step is 2.5: a download at index 0 and 40% gives 38, and a later
        // action at index 1 and 50% gives 96.
        result = index * step + share * 95.0;
        g_downloadSeen = true;
    } else if (g_downloadSeen) {
        result = (index - 1) * step + 95.0 + step * share;
    } else {
        result = index * step + step * share;
    }
    return static_cast<int32_t>(result);
}
