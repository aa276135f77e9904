// The library's C exports. Each one is an edge: whatever its engine, a
// library it uses or the host's log callback throws ends there as the
// export's failure answer, so nothing crosses into the host. The exports that
// read or change the library-wide state take the call queue's turn first
// (call_queue.h); the constant texts, URLTIsRunning, GetRequestTimeOut and the
// playback hints answer at once, beside a running call.
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// Runs the body of an export and answers `onFailure` for anything it throws.
template <typename T, typename Fn>
T AtEdge(T onFailure, Fn&& fn) noexcept {
    try {
        return fn();
    } catch (...) {
        return onFailure;
    }
}

// Setting changes made from inside the log callback, applied in their order
// when the call that is logging returns.
std::vector<std::function<void()>>& LaterChanges() {
    static std::vector<std::function<void()>> changes;
    return changes;
}

// The call queue's turn of one export. A call from inside the log callback
// finds its own thread holding the turn already (nested). The outermost call
// starts with a callback that has not thrown and, before passing the turn on,
// applies the changes that calls from inside its callback left for later.
class StateTurn {
public:
    StateTurn() : turn_(TheCallQueue()) {
        if (!nested())
            State().callbackThrew = false;
    }
    ~StateTurn() {
        if (nested())
            return;
        // Each change only moves a value it already holds into place.
        std::vector<std::function<void()>> changes;
        changes.swap(LaterChanges());
        for (auto& change : changes)
            change();
    }
    StateTurn(const StateTurn&) = delete;
    StateTurn& operator=(const StateTurn&) = delete;

    bool nested() const { return turn_.nested(); }

private:
    CallQueue::Turn turn_;
};

// Runs an export that reads or changes the library-wide state, in its turn.
template <typename Fn>
auto Queued(Fn&& fn) {
    StateTurn turn;
    return fn(turn);
}

// Applies a setting change now or, from inside the log callback, when the
// call that is logging returns: that call's answer is its own.
template <typename Fn>
void ChangeSetting(const StateTurn& turn, Fn&& change) {
    if (turn.nested()) {
        LaterChanges().emplace_back(std::forward<Fn>(change));
    } else {
        change();
    }
}

// How a resolve export reports a failure that escapes its engine.
struct ResolveFailure {
    const char* errorPrefix;
    int code = kErrScript;
};

int Failed(const ResolveFailure& failure, const char* description) {
    State().resultCode = failure.code;  // first: building the text may fail
    Fail(std::string(failure.errorPrefix) + description, failure.code, kLogError);
    return failure.code;
}

// Runs a resolve call in its turn; its settings are those of the file as it
// is now. A resolve started from inside the log callback would reset the
// state of the call that is logging, so it is refused: it writes nothing and
// changes nothing.
template <typename Fn>
int Resolve(const ResolveFailure& failure, Fn&& fn) {
    return AtEdge(failure.code, [&] {
        StateTurn turn;
        if (turn.nested())
            return kErrScript;
        int code = kErrScript;
        try {
            RefreshSettings();
            code = fn();
        } catch (const std::exception& e) {
            return Failed(failure, e.what());
        } catch (...) {
            return Failed(failure, "unknown failure");
        }
        if (State().callbackThrew)
            return Failed(failure, "the log callback threw");
        return code;
    });
}

constexpr ResolveFailure kMainFailure{"AnalysisRealUrl ERROR: "};
constexpr ResolveFailure kItemsFailure{"AnalysisRealUrlItems ERROR: "};
constexpr ResolveFailure kParseServiceFailure{"AnalysisRealUrlFromFlvcd ERROR: ", kErrTransfer};
constexpr ResolveFailure kParamFailure{"AnalysisParam ERROR: "};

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
    return Resolve(kMainFailure, [&] {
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
    return Resolve(kItemsFailure, [&] {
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
    return Resolve(kParseServiceFailure, [&] {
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
    return Resolve(kParamFailure, [&] {
        return AnalyseParam(Request(type, url, category, extra1, extra2), {out, outSize},
                            timeoutSec);
    });
}

LINKPROBE_API int AnalysisParam(int type, const char* url, char* out, int outSize, int timeoutSec,
                                const char* category) {
    return Resolve(kParamFailure, [&] {
        State().productVersion = 1;
        return AnalyseParam(Request(type, url, category, "", ""), {out, outSize}, timeoutSec);
    });
}

LINKPROBE_API int AnalysisRealUrlForVextora2(int type, const char* url, char* out, int outSize,
                                             const char* userAgent, const char* category,
                                             const char* extra1, const char* extra2) {
    return Resolve(kMainFailure, [&] {
        return AnalyseForProduct2({Request(type, url, category, extra1, extra2), Text(userAgent)},
                                  {out, outSize});
    });
}

LINKPROBE_API int AnalysisRealUrlForVextora(int type, const char* url, char* out, int outSize,
                                            const char* userAgent, const char* category) {
    return Resolve(kMainFailure, [&] {
        return AnalyseForProduct({Request(type, url, category, "", ""), Text(userAgent)},
                                 {out, outSize});
    });
}

LINKPROBE_API int AnalysisSeekOption(const char* listType, int position, const char* mediaUrl,
                                     int /*unused1*/, int /*unused2*/, char* out, int outSize) {
    return AtEdge(kErrScript, [&] {
        std::string failure;
        try {
            return SeekOption(Text(listType), position, Text(mediaUrl), {out, outSize});
        } catch (const std::exception& e) {
            failure = std::string("AnalysisSeekOption ERROR: ") + e.what();
        } catch (...) {
            failure = "AnalysisSeekOption ERROR: unknown failure";
        }
        // Only a failure waits for its turn: the log callback never runs on
        // two threads at once. The result code is left to the call in flight
        // when this one is made from inside the callback.
        Queued([&](const StateTurn& turn) {
            Log(kLogError, failure);
            if (!turn.nested())
                State().resultCode = kErrScript;
            return 0;
        });
        return kErrScript;
    });
}

// The hints' plain answers stand for a failure: they only read the texts.
LINKPROBE_API bool isReadDemuxPackageForDuration(const char* listType) {
    return AtEdge(false, [&] { return ReadsDemuxForDuration(Text(listType)); });
}

LINKPROBE_API int64_t GetTotalTimeInMsec(const char* listType, int64_t seconds,
                                         int64_t milliseconds) {
    return AtEdge(milliseconds,
                  [&] { return TotalTimeInMsec(Text(listType), seconds, milliseconds); });
}

LINKPROBE_API int GetDemuxOpenSeekType(int type, const char* mediaUrl) {
    return AtEdge(1, [&] { return DemuxOpenSeekType(type, Text(mediaUrl)); });
}

LINKPROBE_API int SetUserAgent(const char* userAgent) {
    return AtEdge(kErrUserAgent, [&] {
        return Queued([&](const StateTurn& turn) {
            try {
                ChangeSetting(turn, [text = Text(userAgent)]() mutable {
                    State().userAgent = std::move(text);
                });
                return 0;
            } catch (...) {
                Log(kLogError, "SetUserAgent");
                return kErrUserAgent;
            }
        });
    });
}

LINKPROBE_API const char* GetUserAgent() {
    return kDefaultUserAgent.data();
}

LINKPROBE_API int SetClientId(const char* clientId) {
    return AtEdge(kErrScript, [&] {
        return Queued([&](const StateTurn& turn) {
            ChangeSetting(
                turn, [text = Text(clientId)]() mutable { State().clientId = std::move(text); });
            return 0;
        });
    });
}

LINKPROBE_API int SetVxversion(int version) {
    return AtEdge(kErrScript, [&] {
        return Queued([&](const StateTurn& turn) {
            ChangeSetting(turn, [version] { State().productVersion = version; });
            return 0;
        });
    });
}

LINKPROBE_API int SetVxversionCode(const char* code) {
    return AtEdge(kErrScript, [&] {
        return Queued([&](const StateTurn& turn) {
            ChangeSetting(turn,
                          [text = Text(code)]() mutable { State().versionCode = std::move(text); });
            return 0;
        });
    });
}

LINKPROBE_API int URLTSetLogLevel(int level) {
    return AtEdge(kErrScript, [&] {
        return Queued([&](const StateTurn& turn) {
            ChangeSetting(turn, [level] { State().logThreshold = level; });
            return 0;
        });
    });
}

// From inside the callback the result code and the error text are those of
// the call that is logging: a registration leaves them alone.
LINKPROBE_API int RegistCallBackFun(CallBackFun callback) {
    return AtEdge(kErrScript, [&] {
        return Queued([&](const StateTurn& turn) {
            ChangeSetting(turn, [callback] { State().logCallback = callback; });
            const int code = callback == nullptr ? kErrNullCallback : kOk;
            if (turn.nested())
                return code;
            if (code == kErrNullCallback) {
                Fail("RegistCallBackFun", kErrNullCallback, kLogFetch);
            } else {
                State().resultCode = kOk;
            }
            return code;
        });
    });
}

LINKPROBE_API const char* OutputErrorMsg() {
    const bool copied = AtEdge(false, [] {
        return Queued([](const StateTurn&) {
            CopyOut(State().errorText, {t_errorCopy, kErrorCopyBytes});
            return true;
        });
    });
    if (!copied)
        t_errorCopy[0] = '\0';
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

// From inside the callback the error text stays: it is the logging call's.
LINKPROBE_API void URLTDeleteGlobalVar() {
    AtEdge(0, [] {
        return Queued([](const StateTurn& turn) {
            if (turn.nested()) {
                LaterChanges().emplace_back(&ReleaseRequestTexts);
            } else {
                ReleaseGlobalTexts();
            }
            return 0;
        });
    });
}

LINKPROBE_API int GetRequestTimeOut() {
    return State().requestTimeout;
}

LINKPROBE_API int GetRequestTimeOut2() {
    return State().requestTimeout;
}

}  // extern "C"
