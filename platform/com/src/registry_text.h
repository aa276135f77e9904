// Text values of the classes root that activation and registration read
// and write (UTF-16, with a terminator, as the registry's own tools do).
#pragma once

#include <optional>

#include "platform/registry.h"

namespace plat::com::detail {

// The default value of `root\path` as text; nullopt when missing or not text.
std::optional<WString> ReadDefaultText(HKey root, WStringView path);
// Creates `root\path` and sets its value `name` to `text`.
LStatus WriteText(HKey root, WStringView path, WStringView name, WStringView text);

}  // namespace plat::com::detail
