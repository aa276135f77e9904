// Library-wide state of the resolver: created at load and shared by every
// call. Only the export holding the call queue's turn (call_queue.h) touches
// it; the few words that exports outside the queue read are SharedWords.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "linkprobe/linkprobe.h"

namespace linkprobe {

inline constexpr std::string_view kVersion = "2.01";
inline constexpr std::string_view kListSeparator = "\\n";  // backslash and n, not a line feed
inline constexpr std::string_view kExtractionMarker = "%$$%";
inline constexpr std::string_view kConstraintStart = "{^";
inline constexpr std::string_view kConstraintEnd = "^}";
inline constexpr std::string_view kKeepMarker = "&*";
inline constexpr std::string_view kPathJoiner = "/";
inline constexpr std::string_view kKeyOpener = "<%";
inline constexpr std::string_view kKeyCloser = "%>";
inline constexpr std::string_view kCallbackMarker = "\"callback\":1";
inline constexpr std::string_view kDefaultUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/536.11 (KHTML, like Gecko) "
    "Chrome/20.0.1132.47 Safari/536.11";
inline constexpr std::string_view kBaseVersionCode = "0.9.9.70";

inline constexpr int kScriptLines = 80;
inline constexpr int kArgCount = 10;

// Result codes of the resolve calls.
inline constexpr int kOk = 0;
inline constexpr int kErrTransfer = -1;
inline constexpr int kErrTimeout = -2;
inline constexpr int kErrEmptyAddress = -3;
inline constexpr int kErrScript = -5;
inline constexpr int kErrNoResult = -6;
inline constexpr int kErrNullCallback = -11;
inline constexpr int kErrUserAgent = -13;

// Log levels in use.
inline constexpr int kLogFetch = 3;
inline constexpr int kLogError = 6;
inline constexpr int kLogTrace = 7;

// Row 0 holds the script lines, row 1 their results.
// Empties a text between calls. Buffers up to kKeptTextCapacity stay with
// it: the host calls again and again with pages of similar size, and handing
// such buffers back to the system and faulting them in anew on every call
// cost more than the whole script run. Larger ones are freed.
inline constexpr size_t kKeptTextCapacity = 1u << 20;
inline void ReleaseText(std::string& text) {
    if (text.capacity() > kKeptTextCapacity) {
        std::string().swap(text);
    } else {
        text.clear();
    }
}

struct ScriptTable {
    std::array<std::string, kScriptLines> lines;
    std::array<std::string, kScriptLines> results;

    void Clear() {
        for (auto& s : lines)
            ReleaseText(s);
        for (auto& s : results)
            ReleaseText(s);
    }
};

// A one-word setting or flag that exports outside the queue read
// (URLTIsRunning, GetRequestTimeOut, the playback hints) while a queued call
// may write it. Copyable, so a fresh state can still be assigned.
template <typename T>
class SharedWord {
public:
    SharedWord(T value = T{}) : value_(value) {}
    SharedWord(const SharedWord& other) : value_(T(other)) {}
    SharedWord& operator=(const SharedWord& other) { return *this = T(other); }
    SharedWord& operator=(T value) {
        value_.store(value, std::memory_order_relaxed);
        return *this;
    }
    operator T() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};

struct ResolverState {
    std::string inputAddress;
    std::string userAgent{kDefaultUserAgent};
    std::string referer;
    std::string encodingHeader;
    std::string document;
    ScriptTable script;
    std::string errorText;
    std::string versionCode{kBaseVersionCode};
    std::string clientId;
    SharedWord<int32_t> requestTimeout = 60;
    SharedWord<int32_t> logThreshold = 3;
    SharedWord<int32_t> productVersion = 2;
    SharedWord<CallBackFun> logCallback = nullptr;
    int32_t resultCode = 0;
    SharedWord<bool> busy = false;
    // The host's log callback threw during the call in flight: it gets no
    // more messages, and the call ends with an error.
    bool callbackThrew = false;
};

ResolverState& State();

// Delivers `message` to the registered callback when `level` reaches the
// threshold; never touches the error text or the result code. The callback
// gets a copy: it may call back in and change the text `message` refers to.
// Whatever the callback throws stops here and sets callbackThrew.
void Log(int level, const std::string& message);

// Sets the error text and the result code, then logs the text.
void Fail(const std::string& text, int code, int level);

// Empties the user agent, the referer, the document buffer and the error text
// and releases their memory; the library stays usable.
void ReleaseGlobalTexts();
// The same without the error text, which belongs to the call in flight.
void ReleaseRequestTexts();

// True when the version code is textually above the base code, which adds
// "autoplaynext" to the answers.
bool AutoPlayNext();

}  // namespace linkprobe
