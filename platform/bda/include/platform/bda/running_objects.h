// The running-object table: objects registered under a display name so a
// tool of the same process can find a running graph. Registration gives a
// cookie; Revoke takes the entry out again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/error_codes.h"

namespace plat::bda {

class FilterGraph;

// Registers `graph` under "!" + item name; S_OK and a non-zero cookie.
HResult RegisterRunningObject(const std::string& itemName,
                              const std::shared_ptr<FilterGraph>& graph, uint32_t* cookie);
HResult RevokeRunningObject(uint32_t cookie);
// The display names registered now.
std::vector<std::string> RunningObjectNames();

}  // namespace plat::bda
