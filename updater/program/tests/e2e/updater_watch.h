// What the tests and the demo's camera share to watch running updaters: the
// processes of one executable file and the texts their windows draw.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/automation.h"

namespace e2e {

// Process ids of the running (not zombie) processes of an executable file.
std::vector<int> ProcessesOf(const std::filesystem::path& executable);

// Automation connections to the watched processes, by process id.
using AutomationByPid = std::map<int, std::unique_ptr<plat::ui::Automation>>;

// The connection to `pid`, opened on first use (tried again on each call
// until it opens); null while it cannot be opened.
plat::ui::Automation* ConnectionTo(AutomationByPid& connections, int pid);

// The non-empty texts a window draws, title first.
std::vector<std::string> ShownTexts(const plat::ui::WindowInfo& window);

}  // namespace e2e
