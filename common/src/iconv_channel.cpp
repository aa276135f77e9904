#include "iconv_channel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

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
    if (text.data() >= out.data() && text.data() < out.data() + out.capacity()) {
        // The text lives in `out` itself: convert from a copy.
        const std::string copy(text);
        return ConvertLocked(copy, zeroBytes, room, out);
    }
    return ConvertLocked(text, zeroBytes, room, out);
}

void IconvChannel::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (descriptor_ != kClosed) {
        iconv_close(descriptor_);
        descriptor_ = kClosed;
    }
}

ConvertOutcome IconvChannel::ConvertLocked(std::string_view text, size_t zeroBytes, size_t room,
                                           CTextString& out) {
    // Straight into `out`, which grows (up to the room the caller allows)
    // only when iconv needs more: no scratch buffer, no second copy.
    out.resize(std::min(room, 2 * text.size() + 16));
    size_t written = 0;
    auto step = [&](char** in, size_t* inLeft) {
        for (;;) {
            char* output = out.data() + written;
            size_t outLeft = out.size() - written;
            const size_t result = iconv(descriptor_, in, inLeft, &output, &outLeft);
            written = static_cast<size_t>(output - out.data());
            if (result != kIconvError) {
                return true;
            }
            if (errno != E2BIG || out.size() >= room) {
                return false;
            }
            out.resize(std::min(room, 2 * out.size()));
        }
    };
    char* in = const_cast<char*>(text.data());  // iconv only reads its input
    size_t inLeft = text.size();
    char zeros[4] = {};
    char* zero = zeros;
    size_t zeroLeft = zeroBytes;
    // The text, then its terminating zero, then the end of any shift state.
    if (!step(&in, &inLeft) || !step(&zero, &zeroLeft) || !step(nullptr, nullptr)) {
        // Drop the half-converted state so the next caller starts clean.
        iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
        return ConvertOutcome::Failed;
    }
    out.resize(strnlen(out.data(), written));
    return ConvertOutcome::Done;
}
