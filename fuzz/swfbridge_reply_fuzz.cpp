// Reply bytes from the player, in arbitrary pieces: the buffer, the parser
// and the dispatch must take anything, keep every text within its bound and
// never leave a frame in the header that does not fit the mapping.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "frame_header.h"
#include "reply_buffer.h"
#include "reply_dispatch.h"
#include "reply_parser.h"

namespace {

using namespace swfbridge;

// strlen needs a NUL within reach, so any text the dispatch passes without a terminator shows up
// here as a bad read.
void CheckText(const char* text) {
    if (std::strlen(text) > kMaxWordLength) {
        __builtin_trap();
    }
}

class CheckingCallback : public FlashClientCallback {
public:
    void OnStarted() override {}
    void OnClosed() override {}
    void OnNewFrame() override {}
    void OnPaused() override {}
    void OnResumed() override {}
    void OnProgress(int) override {}
    void OnTime(int) override {}
    void OnDuration(int) override {}
    // The only number check: every width and height the dispatch reports must pass ConfigFits.
    void OnConfig(int width, int height) override {
        if (!ConfigFits(width, height)) {
            __builtin_trap();
        }
    }
    void OnMode(int) override {}
    void OnNotify(const char* first, const char* second, int) override {
        CheckText(first);
        CheckText(second);
    }
    void OnExtOn(int, const char* first, const char* second) override {
        CheckText(first);
        CheckText(second);
    }
    void OnExtOff(int) override {}
    void OnGetText(const char* id, const char* text) override {
        CheckText(id);
        CheckText(text);
    }
    void OnCanPause(bool) override {}
    void OnCanSkip(bool) override {}
    void OnCanSetVolume(bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first two bytes pick the sizes of the reads the rest arrives in.
    if (size < 2) {
        return 0;
    }
    // Two bytes make a 16-bit seed, low byte first: 0x34 then 0x12 gives 0x1234.
    uint32_t seed = data[0] | data[1] << 8;
    data += 2;
    size -= 2;

    CheckingCallback callback;
    // The movie counter DispatchReply receives starts at zero for each input.
    std::atomic<int32_t> movies{0};
    // DispatchReply may change this starting frame, and FrameFits is checked on it after every
    // commit.
    FrameHeader header{};
    header.width = 640;
    header.height = 480;
    header.pitch = 2560;
    ReplyBuffer buffer;
    size_t offset = 0;
    while (offset < size) {
        // The seed takes one linear congruential step per piece, so each input cuts the same way
        // every run.
        seed = seed * 1103515245u + 12345u;
        const std::span<char> space = buffer.FreeSpace();
        // The piece is the smallest of what remains, the free space and 1 + seed % 5000: with 10
        // bytes left, 100 free and seed % 5000 = 3, it is 4 bytes.
        const size_t piece = std::min({size - offset, space.size(), size_t{1} + seed % 5000});
        std::memcpy(space.data(), data + offset, piece);
        offset += piece;
        // Each line handed back must be non-empty, carry no newline and stay shorter than the
        // buffer.
        buffer.Commit(piece, [&](std::string_view line) {
            if (line.empty() || line.find('\n') != std::string_view::npos ||
                line.size() >= ReplyBuffer::kCapacity) {
                __builtin_trap();
            }
            if (const std::optional<Reply> reply = ParseReply(line)) {
                DispatchReply(*reply, callback, movies, &header);
            }
            return true;
        });
        // A full buffer would give no free space and a piece of 0, and the loop would never
        // advance, so reaching capacity is itself a failure.
        if (buffer.fill() >= ReplyBuffer::kCapacity ||
            !FrameFits(header.width, header.height, header.pitch)) {
            __builtin_trap();
        }
    }
    return 0;
}
