// Linkprobe: turns the address of a video page into media addresses, answered
// as a JSON text. Plain C exports; narrow NUL-terminated texts in and out.
// No call is re-entrant: the host must not overlap calls.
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
LINKPROBE_API const char* OutputErrorMsg();
LINKPROBE_API const char* URLTGetVersion();
LINKPROBE_API const char* URLTGetDefaultSplit();
LINKPROBE_API bool URLTIsRunning();
LINKPROBE_API void URLTDeleteGlobalVar();
LINKPROBE_API int GetRequestTimeOut();
LINKPROBE_API int GetRequestTimeOut2();

}  // extern "C"
