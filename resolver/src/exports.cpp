// The library's C exports. Every export catches whatever its engine throws:
// nothing crosses into the host. The exports that read or change the
// library-wide state take the call queue's turn first (call_queue.h); the
// constant texts, URLTIsRunning, GetRequestTimeOut and the playback hints
// answer at once, beside a running call.
#include <exception>
#include <string>

#include "analysers.h"
#include "call_queue.h"
#include "linkprobe/linkprobe.h"
#include "resolver_state.h"
#include "settings.h"

using namespace linkprobe;

namespace {

RuleRequest Request(int type, const char* url, const char* category, const char* extra1,
                    const char* extra2) {
    return RuleRequest{type, Text(url), Text(category), Text(extra1), Text(extra2)};
}

// Runs an export that reads or changes the library-wide state, in its turn.
template <typename Fn>
auto Queued(Fn&& fn) {
    CallQueue::Turn turn(TheCallQueue());
    return fn();
}

// Runs a resolve call in its turn; its settings are those of the file as it
// is now. A resolve started from inside the log callback would reset the
// state of the call that is logging, so it is refused: it writes nothing and
// changes nothing.
template <typename Fn>
int Resolve(const char* errorPrefix, Fn&& fn) {
    CallQueue::Turn turn(TheCallQueue());
    if (turn.nested())
        return kErrScript;
    try {
        RefreshSettings();
        return fn();
    } catch (const std::exception& e) {
        Fail(std::string(errorPrefix) + e.what(), kErrScript, kLogError);
    } catch (...) {
        Fail(std::string(errorPrefix) + "unknown failure", kErrScript, kLogError);
    }
    State().busy = false;
    return kErrScript;
}

// OutputErrorMsg answers a copy made for the calling thread, so another
// thread's call can neither change nor free the text under the host. A plain
// array: a thread-local object with a destructor would keep the library from
// ever being unloaded.
constexpr size_t kErrorCopyBytes = 4096;
thread_local char t_errorCopy[kErrorCopyBytes];

}  // namespace

extern "C" {

LINKPROBE_API int AnalysisRealUrl2(int type, const char* url, char* out, int outSize,
                                   int timeoutSec, const char* category, const char* extra1,
                                   const char* extra2) {
    return Resolve("AnalysisRealUrl ERROR: ", [&] {
        return AnalyseMain(Request(type, url, category, extra1, extra2), {out, outSize},
                           timeoutSec);
    });
}

LINKPROBE_API int AnalysisRealUrl(int type, const char* url, char* out, int outSize, int timeoutSec,
                                  const char* category) {
    return AnalysisRealUrl2(type, url, out, outSize, timeoutSec, category, "", "");
}

LINKPROBE_API int AnalysisRealUrlItems2(int type, const char* url, char* out, int outSize,
                                        int timeoutSec, const char* definition,
                                        const char* /*extra1*/, const char* /*extra2*/) {
    return Resolve("AnalysisRealUrlItems ERROR: ", [&] {
        return AnalyseItems(type, Text(url), {out, outSize}, timeoutSec, Text(definition));
    });
}

LINKPROBE_API int AnalysisRealUrlItems(int type, const char* url, char* out, int outSize,
                                       int timeoutSec, const char* definition) {
    return AnalysisRealUrlItems2(type, url, out, outSize, timeoutSec, definition, "", "");
}

LINKPROBE_API int AnalysisRealUrlFromFlvcd2(int type, const char* url, char* out, int outSize,
                                            int timeoutSec, const char* definition,
                                            const char* extra1) {
    return Resolve("AnalysisRealUrlFromFlvcd ERROR: ", [&] {
        return AnalyseFromParseService(type, Text(url), {out, outSize}, timeoutSec,
                                       Text(definition), Text(extra1));
    });
}

LINKPROBE_API int AnalysisRealUrlFromFlvcd(int type, const char* url, char* out, int outSize,
                                           int timeoutSec, const char* definition) {
    return AnalysisRealUrlFromFlvcd2(type, url, out, outSize, timeoutSec, definition, "");
}

LINKPROBE_API int AnalysisParam2(int type, const char* url, char* out, int outSize, int timeoutSec,
                                 const char* category, const char* extra1, const char* extra2) {
    return Resolve("AnalysisParam ERROR: ", [&] {
        return AnalyseParam(Request(type, url, category, extra1, extra2), {out, outSize},
                            timeoutSec);
    });
}

LINKPROBE_API int AnalysisParam(int type, const char* url, char* out, int outSize, int timeoutSec,
                                const char* category) {
    return Resolve("AnalysisParam ERROR: ", [&] {
        State().productVersion = 1;
        return AnalyseParam(Request(type, url, category, "", ""), {out, outSize}, timeoutSec);
    });
}

LINKPROBE_API int AnalysisRealUrlForVextora2(int type, const char* url, char* out, int outSize,
                                             const char* userAgent, const char* category,
                                             const char* extra1, const char* extra2) {
    return Resolve("AnalysisRealUrl ERROR: ", [&] {
        return AnalyseForProduct2({Request(type, url, category, extra1, extra2), Text(userAgent)},
                                  {out, outSize});
    });
}

LINKPROBE_API int AnalysisRealUrlForVextora(int type, const char* url, char* out, int outSize,
                                            const char* userAgent, const char* category) {
    return Resolve("AnalysisRealUrl ERROR: ", [&] {
        return AnalyseForProduct({Request(type, url, category, "", ""), Text(userAgent)},
                                 {out, outSize});
    });
}

LINKPROBE_API int AnalysisSeekOption(const char* listType, int position, const char* mediaUrl,
                                     int /*unused1*/, int /*unused2*/, char* out, int outSize) {
    std::string failure;
    try {
        return SeekOption(Text(listType), position, Text(mediaUrl), {out, outSize});
    } catch (const std::exception& e) {
        failure = std::string("AnalysisSeekOption ERROR: ") + e.what();
    } catch (...) {
        failure = "AnalysisSeekOption ERROR: unknown failure";
    }
    // Only a failure waits for its turn: the log callback never runs on two
    // threads at once.
    Queued([&] {
        Log(kLogError, failure);
        State().resultCode = kErrScript;
        return 0;
    });
    return kErrScript;
}

LINKPROBE_API bool isReadDemuxPackageForDuration(const char* listType) {
    return ReadsDemuxForDuration(Text(listType));
}

LINKPROBE_API int64_t GetTotalTimeInMsec(const char* listType, int64_t seconds,
                                         int64_t milliseconds) {
    return TotalTimeInMsec(Text(listType), seconds, milliseconds);
}

LINKPROBE_API int GetDemuxOpenSeekType(int type, const char* mediaUrl) {
    return DemuxOpenSeekType(type, Text(mediaUrl));
}

LINKPROBE_API int SetUserAgent(const char* userAgent) {
    return Queued([&] {
        try {
            State().userAgent = Text(userAgent);
            return 0;
        } catch (...) {
            Log(kLogError, "SetUserAgent");
            return kErrUserAgent;
        }
    });
}

LINKPROBE_API const char* GetUserAgent() {
    return kDefaultUserAgent.data();
}

LINKPROBE_API int SetClientId(const char* clientId) {
    return Queued([&] {
        try {
            State().clientId = Text(clientId);
        } catch (...) {
        }
        return 0;
    });
}

LINKPROBE_API int SetVxversion(int version) {
    return Queued([&] {
        State().productVersion = version;
        return 0;
    });
}

LINKPROBE_API int SetVxversionCode(const char* code) {
    return Queued([&] {
        try {
            State().versionCode = Text(code);
        } catch (...) {
        }
        return 0;
    });
}

LINKPROBE_API int URLTSetLogLevel(int level) {
    return Queued([&] {
        State().logThreshold = level;
        return 0;
    });
}

LINKPROBE_API int RegistCallBackFun(CallBackFun callback) {
    return Queued([&] {
        ResolverState& s = State();
        s.logCallback = callback;
        if (callback == nullptr) {
            Fail("RegistCallBackFun", kErrNullCallback, kLogFetch);
            return kErrNullCallback;
        }
        s.resultCode = 0;
        return 0;
    });
}

LINKPROBE_API const char* OutputErrorMsg() {
    Queued([] { return CopyOut(State().errorText, {t_errorCopy, kErrorCopyBytes}); });
    return t_errorCopy;
}

LINKPROBE_API const char* URLTGetVersion() {
    return kVersion.data();
}

LINKPROBE_API const char* URLTGetDefaultSplit() {
    return kListSeparator.data();
}

LINKPROBE_API bool URLTIsRunning() {
    return State().busy;
}

LINKPROBE_API void URLTDeleteGlobalVar() {
    Queued([] {
        ReleaseGlobalTexts();
        return 0;
    });
}

LINKPROBE_API int GetRequestTimeOut() {
    return State().requestTimeout;
}

LINKPROBE_API int GetRequestTimeOut2() {
    return State().requestTimeout;
}

}  // extern "C"
