// The bridge's logger: one per process, writing printf-style messages to
// standard error until Open names a file. The bridge itself reports its few
// failures on standard output instead, where the host expects them.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace swfbridge {

class FWLog {
public:
    virtual ~FWLog();
    static FWLog& Instance();

    // Writes from now on into the file `path`, made anew. False when it
    // cannot be opened (the stream stays as it was).
    bool Open(const char* path);
    // Closes a file that Open opened; from then on nothing is written.
    void Close();

    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void VPrint(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));

private:
    friend struct FWLogProbe;  // tests give the one logger back its first stream
    FWLog() = default;

    std::mutex mutex_;
    FILE* stream_ = stderr;
    bool ownsStream_ = false;
};

}  // namespace swfbridge
