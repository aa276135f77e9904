// Linkprobe: turns the address of a video page into media addresses, answered
// as a JSON text. Plain C exports; narrow NUL-terminated texts in and out.
//
// Threads. Any host thread may call any export at any time. The calls that
// read or change the library's state (the resolves, the setters,
// OutputErrorMsg, URLTDeleteGlobalVar, RegistCallBackFun) queue in the order
// they arrive and run one at a time. A resolve fetches its pages inside its
// call, so overlapping resolves run one after another, and a call may wait
// for every resolve queued before it. Each resolve writes only its own `out`
// and returns its own result code. URLTIsRunning, GetRequestTimeOut, the
// playback hints and the constant texts answer at once, beside a running call.
//
// The log callback runs on the thread of the call that logs, never on two
// threads at once. It must not wait for a call made on another thread: that
// call waits for the callback's.
//
// Calls from inside the callback never change the answer of the call that is
// logging: its result code, its error text and its `out` are its own.
// - The resolves are refused with -5 and change nothing.
// - The setters (SetUserAgent, SetClientId, SetVxversion, SetVxversionCode,
//   URLTSetLogLevel, RegistCallBackFun) and URLTDeleteGlobalVar answer as
//   they do outside, and their changes take effect when the call that is
//   logging returns, for later calls only; that call keeps logging to the
//   callback and threshold it started with. They leave the result code and
//   the error text alone: RegistCallBackFun(NULL) answers -11 without setting
//   "RegistCallBackFun", and URLTDeleteGlobalVar keeps the error text.
// - OutputErrorMsg and the exports that only read answer as they do outside.
//
// Exceptions. None leaves an export. A callback that throws (a C++ host may)
// gets no more messages during that call; the call runs no further script
// line and answers -5 (AnalysisRealUrlFromFlvcd: -1) with the error text
// "<its error prefix>the log callback threw". URLTIsRunning is false when it
// has returned, and the next call logs and runs as usual. Any other failure
// that escapes (running out of memory) answers -5; SetUserAgent answers -13,
// the hints their plain value (false, the milliseconds given, seek type 1),
// OutputErrorMsg an empty text.
//
// Library-wide, as ever: the settings, the error text (the last one set, by
// whichever thread) and the script table that a "callback":1 answer leaves for
// AnalysisRealUrlItems2. Another thread's resolve between those two calls
// empties it, so a host makes the pair without other resolves in between.
#pragma once

#include <cstdint>

#if defined(LINKPROBE_BUILD)
#define LINKPROBE_API __attribute__((visibility("default")))
#else
#define LINKPROBE_API
#endif

extern "C" {

// Receives every log message whose level reaches the threshold.
typedef void (*CallBackFun)(const char* message);

// Resolve calls: write the answer into `out` (outSize bytes, always
// NUL-terminated) and return 0 or a negative result code.
LINKPROBE_API int AnalysisRealUrl2(int type, const char* url, char* out, int outSize,
                                   int timeoutSec, const char* category, const char* extra1,
                                   const char* extra2);
LINKPROBE_API int AnalysisRealUrl(int type, const char* url, char* out, int outSize, int timeoutSec,
                                  const char* category);
LINKPROBE_API int AnalysisRealUrlItems2(int type, const char* url, char* out, int outSize,
                                        int timeoutSec, const char* definition, const char* extra1,
                                        const char* extra2);
LINKPROBE_API int AnalysisRealUrlItems(int type, const char* url, char* out, int outSize,
                                       int timeoutSec, const char* definition);
LINKPROBE_API int AnalysisRealUrlFromFlvcd2(int type, const char* url, char* out, int outSize,
                                            int timeoutSec, const char* definition,
                                            const char* extra1);
LINKPROBE_API int AnalysisRealUrlFromFlvcd(int type, const char* url, char* out, int outSize,
                                           int timeoutSec, const char* definition);
LINKPROBE_API int AnalysisParam2(int type, const char* url, char* out, int outSize, int timeoutSec,
                                 const char* category, const char* extra1, const char* extra2);
LINKPROBE_API int AnalysisParam(int type, const char* url, char* out, int outSize, int timeoutSec,
                                const char* category);
LINKPROBE_API int AnalysisRealUrlForVextora2(int type, const char* url, char* out, int outSize,
                                             const char* userAgent, const char* category,
                                             const char* extra1, const char* extra2);
LINKPROBE_API int AnalysisRealUrlForVextora(int type, const char* url, char* out, int outSize,
                                            const char* userAgent, const char* category);

// Playback hints, keyed by the list type that the answers carry.
LINKPROBE_API int AnalysisSeekOption(const char* listType, int position, const char* mediaUrl,
                                     int unused1, int unused2, char* out, int outSize);
LINKPROBE_API bool isReadDemuxPackageForDuration(const char* listType);
LINKPROBE_API int64_t GetTotalTimeInMsec(const char* listType, int64_t seconds,
                                         int64_t milliseconds);
LINKPROBE_API int GetDemuxOpenSeekType(int type, const char* mediaUrl);

// Settings and state.
LINKPROBE_API int SetUserAgent(const char* userAgent);
LINKPROBE_API const char* GetUserAgent();
LINKPROBE_API int SetClientId(const char* clientId);
LINKPROBE_API int SetVxversion(int version);
LINKPROBE_API int SetVxversionCode(const char* code);
LINKPROBE_API int URLTSetLogLevel(int level);
LINKPROBE_API int RegistCallBackFun(CallBackFun callback);
// A copy for the calling thread (at most 4095 bytes), valid until this
// thread calls OutputErrorMsg again.
LINKPROBE_API const char* OutputErrorMsg();
LINKPROBE_API const char* URLTGetVersion();
LINKPROBE_API const char* URLTGetDefaultSplit();
LINKPROBE_API bool URLTIsRunning();
LINKPROBE_API void URLTDeleteGlobalVar();
LINKPROBE_API int GetRequestTimeOut();
LINKPROBE_API int GetRequestTimeOut2();

}  // extern "C"
