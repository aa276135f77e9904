// The product's resolve calls (the site rules with the parse service as
// fallback) and the item-list call that completes the sohu exchange.
#include <cstring>
#include <exception>
#include <string>

#include "analysers.h"
#include "answer_text.h"
#include "callback_builders.h"
#include "pattern_commands.h"
#include "resolver_state.h"
#include "settings.h"
#include "text_ops.h"

namespace linkprobe {
namespace {

// Each resolve made by these calls uses this time-out, whatever the caller asked for.
constexpr int kProductTimeout = 60;

// The text the caller's buffer now holds, cut before "video_properties".
std::string ListPart(CallOutput output) {
    if (output.out == nullptr || output.outSize <= 0)
        return {};
    // The buffer holds what CopyOut wrote; strnlen keeps the read within outSize.
    const size_t length = strnlen(output.out, static_cast<size_t>(output.outSize));
    std::string text(output.out, length);
    // Only the list before the properties counts toward the length test.
    const size_t at = text.find("video_properties");
    if (at != std::string::npos)
        text.resize(at);
    return text;
}

bool NeedsParseService(int result, CallOutput output) {
    const std::string part = ListPart(output);
    // The parse service is needed when the rules failed or left under 30 bytes of list, unless the
    // answer carries the callback marker of a pending exchange.
    return (result != kOk || part.size() < 30) && part.find(kCallbackMarker) == std::string::npos;
}

bool HasSlot(const std::string& address, Slot slot) {
    // An empty setting never matches, so an unset domain sends nothing to its branch.
    const std::string& value = Setting(slot);
    return !value.empty() && Contains(address, value);
}

}  // namespace

int AnalyseItems(int type, const std::string& url, CallOutput output, int timeoutSec,
                 const std::string& definition) {
    ResolverState& s = State();
    s.errorText.clear();
    s.resultCode = kOk;
    s.inputAddress = url;
    StoreTimeout(timeoutSec);
    // A negative type skips the answer, leaving the buffer untouched; an address outside the sohu
    // domain gets the repaired empty answer.
    if (type >= 0) {
        try {
            std::string answer;
            if (HasSlot(s.inputAddress, Slot::SohuDomain))
                answer = SohuDefinitionAnswer(definition);
            CopyOut(RepairAnswer(answer), output);
        } catch (const std::exception& e) {
            Fail(std::string("AnalysisRealUrlItems ERROR: ") + e.what(), kErrScript, kLogError);
            return kErrScript;
        }
    }
    // RunRuleCall keeps the script table when its answer carries the callback marker; this call is
    // where it is finally cleared.
    s.script.Clear();
    std::string().swap(s.inputAddress);
    return s.resultCode;
}

int AnalyseForProduct2(const ProductRequest& request, CallOutput output) {
    ResolverState& s = State();
    s.resultCode = kOk;
    const RuleRequest& rule = request.rule;
    // The definition comes from a tag in extra2 and defaults to "hd".
    std::string definition = SubString(rule.extra2, "<setDefinition>%$$%</setDefinition>");
    if (definition.empty())
        definition = "hd";
    if (rule.url.empty())
        return kErrEmptyAddress;
    if (HasSlot(rule.url, Slot::TudouDomain) && !request.userAgent.empty()) {
        s.userAgent = request.userAgent;
    }
    int result = kOk;
    // These addresses skip the site rules and go straight to the parse service.
    if (Contains(rule.extra1, "fenghuang") || HasSlot(rule.url, Slot::KankanDomain)) {
        result = AnalyseFromParseService(rule.type, rule.url, output, kProductTimeout, definition,
                                         rule.extra1);
    } else {
        result = AnalyseMain(rule, output, kProductTimeout);
        s.resultCode = result;
        if (NeedsParseService(result, output)) {
            result = AnalyseFromParseService(rule.type, rule.url, output, kProductTimeout,
                                             definition, rule.extra1);
        }
    }
    s.resultCode = result;
    return result;
}

int AnalyseForProduct(const ProductRequest& request, CallOutput output) {
    ResolverState& s = State();
    s.resultCode = kOk;
    // Version 1 changes the duration and seek hints in playback_hints.cpp for later calls.
    s.productVersion = 1;
    const RuleRequest& rule = request.rule;
    if (rule.url.empty())
        return kErrEmptyAddress;
    if (HasSlot(rule.url, Slot::TudouDomain) && !request.userAgent.empty()) {
        s.userAgent = request.userAgent;
    }
    int result = kOk;
    if (rule.type == 400 || HasSlot(rule.url, Slot::KankanDomain)) {
        result = AnalyseFromParseService(rule.type, rule.url, output, kProductTimeout, "hd", "");
    } else {
        // The rules run without extra1 and extra2.
        RuleRequest plain{rule.type, rule.url, rule.category, "", ""};
        result = AnalyseMain(plain, output, kProductTimeout);
        if (NeedsParseService(result, output)) {
            result =
                AnalyseFromParseService(rule.type, rule.url, output, kProductTimeout, "hd", "");
        }
    }
    s.resultCode = result;
    return result;
}

}  // namespace linkprobe
