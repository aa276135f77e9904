#include "iconv_channel.h"

#include <cstring>
#include <memory>

namespace {

const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);
constexpr size_t kIconvError = static_cast<size_t>(-1);

}  // namespace

ConvertOutcome IconvChannel::Convert(const char* to, const char* from, std::string_view text,
                                     size_t zeroBytes, size_t room, CTextString& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (descriptor_ == kClosed) {
        descriptor_ = iconv_open(to, from);
        if (descriptor_ == kClosed) {
            return ConvertOutcome::NothingDone;
        }
    }
    if (text.empty()) {
        return ConvertOutcome::NothingDone;
    }
    // The text, then its terminating zero, in the room the caller allows.
    const auto buffer = std::make_unique_for_overwrite<char[]>(room);
    char* in = const_cast<char*>(text.data());  // iconv only reads its input
    size_t inLeft = text.size();
    char* output = buffer.get();
    size_t outLeft = room;
    bool failed = iconv(descriptor_, &in, &inLeft, &output, &outLeft) == kIconvError;
    if (!failed) {
        char zeros[4] = {};
        char* zero = zeros;
        size_t zeroLeft = zeroBytes;
        failed = iconv(descriptor_, &zero, &zeroLeft, &output, &outLeft) == kIconvError;
    }
    if (!failed) {
        failed = iconv(descriptor_, nullptr, nullptr, &output, &outLeft) == kIconvError;
    }
    if (failed) {
        // Drop the half-converted state so the next caller starts clean.
        iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
        return ConvertOutcome::Failed;
    }
    const size_t written = room - outLeft;
    out.assign(buffer.get(), strnlen(buffer.get(), written));
    return ConvertOutcome::Done;
}
