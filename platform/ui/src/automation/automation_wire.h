// The automation calls' answers on the wire: the window and prompt lists a
// process sends back to the automation client of another process.
#pragma once

#include <vector>

#include "platform/ui/automation.h"
#include "wire.h"

namespace plat::ui::detail {

void WriteWindows(WireWriter& w, const std::vector<WindowInfo>& list);
// False on a truncated or oversized list (the list is then incomplete).
bool ReadWindows(WireReader& r, std::vector<WindowInfo>* list);
void WritePrompts(WireWriter& w, const std::vector<PromptInfo>& list);
bool ReadPrompts(WireReader& r, std::vector<PromptInfo>* list);

}  // namespace plat::ui::detail
