// Environment variables as a Windows program reads them. TMP and TEMP are
// always set on Windows, to the user's temp folder: here a variable that
// holds a Linux path comes back in Windows form, and an unset or empty one
// comes back as the platform's temp folder (without its final backslash).
#pragma once

#include <optional>

#include "platform/codepage.h"

namespace plat {

// The value of `name` (UTF-8 in the environment), nullopt when unset.
std::optional<WString> GetEnvironmentVariableW(WStringView name);

}  // namespace plat
