#include "resolver_state.h"

namespace linkprobe {

ResolverState& State() {
    static ResolverState state;
    return state;
}

void Log(int level, const std::string& message) {
    ResolverState& s = State();
    const CallBackFun callback = s.logCallback;
    if (callback == nullptr || level < s.logThreshold || s.callbackThrew)
        return;
    const std::string copy = message;
    try {
        callback(copy.c_str());
    } catch (...) {
        // A host's exception must not unwind through the engine (nor the
        // host's C callers): the call notes it and ends at its edge.
        s.callbackThrew = true;
    }
}

void Fail(const std::string& text, int code, int level) {
    ResolverState& s = State();
    s.errorText = text;
    s.resultCode = code;
    Log(level, text);
}

void ReleaseRequestTexts() {
    ResolverState& s = State();
    std::string().swap(s.userAgent);
    std::string().swap(s.referer);
    std::string().swap(s.document);
}

void ReleaseGlobalTexts() {
    ReleaseRequestTexts();
    std::string().swap(State().errorText);
}

bool AutoPlayNext() {
    return State().versionCode.compare(kBaseVersionCode) > 0;
}

}  // namespace linkprobe
