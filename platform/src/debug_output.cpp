/*
 * Sends debug text to an optional installed sink and, when VXT_DEBUG_OUTPUT is set to any value,
 * to stderr. One mutex serializes writes and sink replacement.
 */
#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace plat {
namespace {

std::mutex g_sinkMutex;
// A function-local static is built on first use, whatever order the statics of other files start
// in.
DebugOutputSink& Sink() {
    static DebugOutputSink sink;
    return sink;
}

}  // namespace

void OutputDebugString(std::string_view text) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    if (Sink()) {
        Sink()(text);
    }
    if (std::getenv("VXT_DEBUG_OUTPUT") != nullptr) {
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
}

void SetDebugOutputSink(DebugOutputSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    Sink() = std::move(sink);
}

}  // namespace plat
