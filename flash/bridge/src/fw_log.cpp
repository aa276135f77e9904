/*
 * A single process-wide logger behind one mutex. Open swaps in a file it owns, Close drops the
 * stream, and Print and VPrint write under that lock, flushing after each message.
 */
#include "fw_log.h"

#include <string_view>

#include "platform/files.h"

namespace swfbridge {

FWLog::~FWLog() {
    Close();
}

FWLog& FWLog::Instance() {
    static FWLog* log = new FWLog;  // never destroyed: any thread may print at exit
    return *log;
}

bool FWLog::Open(const char* path) {
    // The file is opened before the lock is taken, so a failed open leaves the current stream in
    // use.
    FILE* file = path != nullptr ? plat::fs::Open(std::string_view(path), "w") : nullptr;
    if (file == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (ownsStream_) {
        std::fclose(stream_);
    }
    // The new stream is owned, so a later Open or Close will fclose it.
    stream_ = file;
    ownsStream_ = true;
    return true;
}

void FWLog::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Standard error is the host's: it is only forgotten, never closed.
    if (ownsStream_) {
        std::fclose(stream_);
    }
    stream_ = nullptr;
    ownsStream_ = false;
}

void FWLog::Print(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    VPrint(format, arguments);
    va_end(arguments);
}

void FWLog::VPrint(const char* format, va_list arguments) {
    std::lock_guard<std::mutex> lock(mutex_);
    // After Close, or when the format is null, messages are dropped without any report.
    if (stream_ == nullptr || format == nullptr) {
        return;
    }
    std::vfprintf(stream_, format, arguments);
    std::fflush(stream_);
}

}  // namespace swfbridge
