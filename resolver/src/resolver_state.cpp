#include "resolver_state.h"

namespace linkprobe {

ResolverState& State() {
    static ResolverState state;
    return state;
}

void Log(int level, const std::string& message) {
    const ResolverState& s = State();
    const CallBackFun callback = s.logCallback;
    if (callback == nullptr || level < s.logThreshold)
        return;
    const std::string copy = message;
    callback(copy.c_str());
}

void Fail(const std::string& text, int code, int level) {
    ResolverState& s = State();
    s.errorText = text;
    s.resultCode = code;
    Log(level, text);
}

void ReleaseGlobalTexts() {
    ResolverState& s = State();
    std::string().swap(s.userAgent);
    std::string().swap(s.referer);
    std::string().swap(s.document);
    std::string().swap(s.errorText);
}

bool AutoPlayNext() {
    return State().versionCode.compare(kBaseVersionCode) > 0;
}

}  // namespace linkprobe
