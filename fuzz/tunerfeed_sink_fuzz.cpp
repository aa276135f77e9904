// The sink filter takes whatever the graph's streaming thread delivers: any
// bytes, cut into samples anywhere. Whatever it writes to the buffer must be
// whole packets that start with the sync byte, and never more bytes than it
// was given.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ts_sink_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    plat::CriticalSection lock;
    CTsSinkFilter filter(&lock);
    auto block = MakeShareBlock(188 * 512);
    CShareBuffer buffer;
    buffer.SetLock(std::make_unique<plat::CriticalSection>());
    buffer.SetBlock(block.get());
    filter.InputPin().SetBuffer(&buffer);
    filter.InputPin().StartReceiving();

    // The first byte chooses the cut: samples of 1 + (seed * k) % 400 bytes.
    const uint32_t seed = data[0];
    std::vector<uint8_t> bytes(data + 1, data + size);
    size_t at = 0;
    for (uint32_t k = 1; at < bytes.size(); ++k) {
        const size_t length = std::min<size_t>(bytes.size() - at, 1 + (seed * k) % 400);
        plat::bda::BufferSample sample(bytes.data() + at, static_cast<int32_t>(length));
        filter.InputPin().Receive(&sample);
        at += length;
    }
    std::vector<uint8_t> written(188 * 512);
    const uint32_t count = buffer.Read(written.data(), static_cast<uint32_t>(written.size()));
    if (count % 188 != 0 || count > bytes.size()) {
        std::abort();
    }
    for (uint32_t i = 0; i < count; i += 188) {
        if (written[i] != 0x47) {
            std::abort();
        }
    }
    return 0;
}
