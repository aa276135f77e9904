// The common frame of a rule call: resets the per-call state, lets a chooser
// fill the script, runs it, repairs the answer and copies it to the caller.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace linkprobe {

struct RuleRequest {
    int type = 0;
    std::string url;
    std::string category;
    std::string extra1;
    std::string extra2;
};

// What a chooser decided: script lines, or the direct answer (the address
// itself as the only item) without a script.
struct RuleChoice {
    std::vector<std::string> lines;
    bool direct = false;
};

using RuleChooser = std::function<RuleChoice(const RuleRequest&)>;

struct CallOutput {
    char* out = nullptr;
    int outSize = 0;
};

struct FrameOptions {
    int timeoutSec = 0;
    // Begins the error text of a failure that escapes the frame.
    std::string_view errorPrefix = "AnalysisRealUrl ERROR: ";
};

int RunRuleCall(const RuleRequest& request, CallOutput output, const FrameOptions& options,
                const RuleChooser& choose);

// Copies at most outSize - 1 bytes (up to the first NUL) and a NUL; nothing
// for a null buffer or a size below 1. Returns the number of bytes copied.
size_t CopyOut(std::string_view answer, CallOutput output);

// A positive time-out is stored for this and later calls; 0 and negative
// values keep the current one.
void StoreTimeout(int timeoutSec);

// The answer for an address no rule knows: the address as the only item.
int DirectAnswer(const std::string& url, CallOutput output);

// A null text argument counts as empty.
inline std::string Text(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

}  // namespace linkprobe
