// Rows of the control's tree as the host sees them: the texts the tree
// drew in its last paint, in row order, and the screen point of a row.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/types.h"

namespace reelbox_host {

class ReelboxHost;

// The names of the drawn rows, top to bottom (status texts such as
// durations left out).
std::vector<std::string> DrawnRows(ReelboxHost& host);
// The middle of the row showing `name` (the first one), in screen
// coordinates; nullopt when no drawn row shows it.
std::optional<plat::ui::Point> RowPoint(ReelboxHost& host, const std::string& name);
// Clicks (or double-clicks, or right-clicks) the row showing `name`.
bool ClickRow(ReelboxHost& host, const std::string& name, bool twice = false, bool right = false);
// Handles messages until a row shows `name` (at most `ms`).
bool WaitForRow(ReelboxHost& host, const std::string& name, uint32_t ms);

}  // namespace reelbox_host
