/*
 * Runs a rule call: RunRuleCall resets the per-call state, asks the chooser for a direct answer or
 * script lines, runs the script, repairs its answer and copies it into the caller's buffer. Any
 * exception becomes kErrScript with the options' error prefix. CopyOut, StoreTimeout and
 * DirectAnswer are the helpers it shares with the other resolve calls.
 */
#include "rule_frame.h"

#include <cstring>
#include <exception>

#include "answer_text.h"
#include "resolver_state.h"
#include "script_engine.h"
#include "text_ops.h"

namespace linkprobe {

size_t CopyOut(std::string_view answer, CallOutput output) {
    if (output.out == nullptr || output.outSize <= 0)
        return 0;
    const size_t nul = answer.find('\0');
    // With outSize 4, "hello" becomes "hel" plus a NUL, and 3 is returned.
    size_t length = nul == std::string_view::npos ? answer.size() : nul;
    const size_t room = static_cast<size_t>(output.outSize) - 1;
    if (length > room)
        length = room;
    std::memcpy(output.out, answer.data(), length);
    output.out[length] = '\0';
    return length;
}

void StoreTimeout(int timeoutSec) {
    if (timeoutSec > 0)
        State().requestTimeout = timeoutSec;
}

int DirectAnswer(const std::string& url, CallOutput output) {
    ResolverState& s = State();
    try {
        s.errorText.clear();
        s.resultCode = kOk;
        s.inputAddress = url;
        // The address, JSON-escaped, is the only entry of the "hd" list.
        std::string answer = "{\"hd\":[\"" + JsonEscape(url) + "\"]";
        if (Contains(url, "orv://"))
            answer.append(R"(,"video_properties":{"gbk":"true"})");
        answer.append("}");
        CopyOut(answer, output);
        return s.resultCode;
    } catch (const std::exception& e) {
        Fail(std::string("AnalysisRealUrlItems ERROR: ") + e.what(), kErrScript, kLogError);
        return kErrScript;
    }
}

int RunRuleCall(const RuleRequest& request, CallOutput output, const FrameOptions& options,
                const RuleChooser& choose) {
    ResolverState& s = State();
    try {
        s.errorText.clear();
        s.resultCode = kOk;
        s.referer.clear();
        s.encodingHeader.clear();
        s.script.Clear();
        s.inputAddress = request.url;
        StoreTimeout(options.timeoutSec);
        // An empty address returns without an error text.
        if (s.inputAddress.empty())
            return kErrNoResult;

        RuleChoice choice = choose(request);
        if (choice.direct)
            return DirectAnswer(request.url, output);
        // Lines beyond the table's 80 rows are dropped.
        for (size_t i = 0; i < choice.lines.size() && i < s.script.lines.size(); ++i) {
            s.script.lines[i] = std::move(choice.lines[i]);
        }
        if (!RunScript())
            return kErrScript;

        const std::string answer = RepairAnswer(ScriptAnswer());
        const size_t copied = CopyOut(answer, output);
        // Without a buffer, emptiness is judged by the answer itself; an answer starting with NUL
        // also copies 0 bytes.
        const bool empty = output.out != nullptr ? copied == 0 : answer.empty();
        // An error code set by the script is kept rather than replaced.
        if (empty && s.resultCode == kOk) {
            s.errorText = " No Result! ";
            s.resultCode = kErrNoResult;
            Log(kLogTrace, s.errorText);
        }
        // A pending callback exchange keeps the script table for the follow-up call.
        if (answer.find(kCallbackMarker) == std::string::npos)
            s.script.Clear();
        std::string().swap(s.inputAddress);
        ReleaseText(s.document);
        return s.resultCode;
    } catch (const std::exception& e) {
        Fail(std::string(options.errorPrefix) + e.what(), kErrScript, kLogError);
    } catch (...) {
        Fail(std::string(options.errorPrefix) + "unknown failure", kErrScript, kLogError);
    }
    return kErrScript;
}

}  // namespace linkprobe
