// Runs script lines through the rule frame of the engine, as a rule call
// would after choosing them.
#pragma once

#include <string>
#include <vector>

#include "resolver_state.h"
#include "rule_frame.h"

namespace linkprobe_test {

struct ScriptRun {
    int code = 0;
    std::string out;
};

inline ScriptRun RunLines(std::vector<std::string> lines,
                          const std::string& url = "http://pages.test/v/i12345.html",
                          int outSize = 1 << 20) {
    std::string buffer(static_cast<size_t>(outSize), '\x7f');
    linkprobe::RuleRequest request;
    request.url = url;
    const int code =
        linkprobe::RunRuleCall(request, {buffer.data(), outSize}, linkprobe::FrameOptions{},
                               [&](const linkprobe::RuleRequest&) {
                                   return linkprobe::RuleChoice{lines, false};
                               });
    const size_t nul = buffer.find('\0');
    return {code, nul == std::string::npos ? std::string() : buffer.substr(0, nul)};
}

// The list separator, for building expected lists.
inline std::string List(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items)
        out += item + "\\n";
    return out;
}

}  // namespace linkprobe_test
