// The debugger-output channel. Text goes to standard error when
// VXT_DEBUG_OUTPUT is set, and to a sink that tests install to capture it.
#pragma once

#include <functional>
#include <string_view>

namespace plat {

void OutputDebugString(std::string_view text);
using DebugOutputSink = std::function<void(std::string_view)>;
// Installs a sink (an empty function removes it).
void SetDebugOutputSink(DebugOutputSink sink);

}  // namespace plat
