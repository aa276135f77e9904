// Arbitrary bytes and PID tables through the tuning library's packet path:
// the device reads end anywhere, the pipe feed runs between them, and still
// a client filter holds exactly the packets a byte-by-byte receiver finds
// for its PIDs, and the pipe exactly the clear ones of its four PIDs.
//
// Input: a count (0-7) of client PIDs and the PIDs (16 bits each), four pipe
// PIDs, a seed for the read sizes, then the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "dtv_testing/ts_generator.h"
#include "dvb_filter.h"
#include "dvb_ts_out.h"
#include "packet_path.h"

namespace {

class CaptureOutput final : public CDVBTsOutBase {
public:
    int Create(const std::u16string&) override { return 0; }
    int Close() override { return 0; }
    int Write(const uint8_t* buffer, int length) override {
        bytes.insert(bytes.end(), buffer, buffer + length);
        return length;
    }
    int Read(uint8_t*, int) override { return -1; }
    std::vector<uint8_t> bytes;
};

struct Path {
    Path() : pipe(&capture) {
        for (CDVBFilterNormal*& filter : clients) {
            filter = nullptr;
        }
        clients[3] = &client;  // the others stay empty slots
    }
    CaptureOutput capture;
    CDVBFilterNormal client;
    CDVBFilterNormal raw;
    CDVBFilterNormal pipe;
    airtuner::ClientFilterTable clients;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Take(size_t count, const uint8_t** out) {
        if (m_size < count) {
            return false;
        }
        *out = m_data;
        m_data += count;
        m_size -= count;
        return true;
    }
    uint16_t Word() {
        const uint8_t* bytes = nullptr;
        return Take(2, &bytes) ? static_cast<uint16_t>(bytes[0] << 8 | bytes[1]) : 0;
    }
    const uint8_t* Rest() const { return m_data; }
    size_t Left() const { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

void Check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

// A client ring of type 0 holds less than this; longer inputs could
// overflow it, which loses data on purpose.
constexpr size_t kMaxInput = 300000;

std::vector<uint8_t> Drain(CDVBFilterNormal& filter) {
    static std::vector<uint8_t> buffer(376000);
    const int n = filter.Read(buffer.data(), static_cast<int>(buffer.size()));
    return std::vector<uint8_t>(buffer.begin(), buffer.begin() + std::max(n, 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Path* path = new Path;  // 3 rings of 7.52 MB: made once
    if (size > kMaxInput) {
        return 0;
    }
    Reader input(data, size);
    const uint8_t* count = nullptr;
    if (!input.Take(1, &count)) {
        return 0;
    }
    std::vector<uint16_t> clientPids;
    for (int i = 0; i < (*count & 7); ++i) {
        clientPids.push_back(input.Word());
    }
    std::vector<uint16_t> pipePids;
    for (int i = 0; i < 4; ++i) {
        pipePids.push_back(input.Word());
    }
    const uint8_t* seed = nullptr;
    if (!input.Take(1, &seed)) {
        return 0;
    }

    path->client.Configure(0, 0, static_cast<int>(clientPids.size()), clientPids.data());
    path->client.Open();
    path->client.Enable();
    path->raw.Configure(3, 0, 0, nullptr);
    path->raw.Open();
    path->raw.Enable();
    path->pipe.Configure(2, 1, 0, nullptr);
    for (uint16_t pid : pipePids) {
        path->pipe.AddPids(1, &pid);
    }
    path->pipe.Open();
    path->pipe.Enable();
    path->capture.bytes.clear();

    airtuner::DeviceReader reader;
    airtuner::PipeFeeder feeder;
    const airtuner::PacketTargets targets{path->clients, &path->raw, &path->pipe};
    uint32_t state = *seed | 0x100u;
    const uint8_t* stream = input.Rest();
    size_t left = input.Left();
    while (left > 0) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const size_t piece = std::min<size_t>(left, 1 + state % airtuner::kReadSize);
        reader.Feed(stream, piece, targets);
        stream += piece;
        left -= piece;
        if (state & 1) {
            feeder.Step(path->raw, path->pipe);
        }
    }
    while (feeder.Step(path->raw, path->pipe) > 0) {
    }

    const std::span<const uint8_t> whole(input.Rest(), input.Left());
    Check(Drain(path->client) == dtv_testing::SelectPackets(whole, clientPids, false));
    Check(path->capture.bytes == dtv_testing::SelectPackets(whole, pipePids, true));
    return 0;
}
