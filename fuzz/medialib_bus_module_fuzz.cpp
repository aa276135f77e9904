// Blocks come from other modules: the bus module must read any block within
// its head and stated payload, post only whole records and free whatever it
// does not post. The block is exactly as large as its head and payload.
//
// Input: sender (byte 0), type (byte 1), subtype (byte 2), length mode
// (byte 3: 0 the payload's size, else the int32 of bytes 4-7 within the
// payload, negative allowed), payload (the rest).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fake_list_window.h"
#include "mlsv/uservideo/reelbox_module.h"

namespace {

const char* const kSenders[] = {"clipsender", "orvclipcore", "tessaly", "zorbiant"};
const int32_t kTypes[] = {0, 1, 2, 6, 8, 9, 20483, 20485};
const int32_t kSubtypes[] = {3, 6, 7};

FakeListWindow& Window() {
    static FakeListWindow* window = [] {
        auto* made = new FakeListWindow(false);  // records freed as they arrive
        theBusModule.SetListWnd(made);
        return made;
    }();
    return *window;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || size > (1u << 20)) {
        return 0;
    }
    FakeListWindow& window = Window();
    const size_t payloadBytes = size - 8;
    int32_t length = static_cast<int32_t>(payloadBytes);
    if (data[3] != 0) {
        int32_t wanted = 0;
        std::memcpy(&wanted, data + 4, 4);
        length = wanted < 0 ? wanted : static_cast<int32_t>(wanted % (payloadBytes + 1));
    }
    std::unique_ptr<uint8_t, decltype(&std::free)> block(
        static_cast<uint8_t*>(std::calloc(1, BUS_PAYLOAD_OFFSET + payloadBytes)), &std::free);
    auto* head = reinterpret_cast<tagBusMessage*>(block.get());
    std::strcpy(head->sender, kSenders[data[0] % 4]);
    head->type = kTypes[data[1] % 8];
    head->subtype = kSubtypes[data[2] % 3];
    head->length = length;
    std::memcpy(block.get() + BUS_PAYLOAD_OFFSET, data + 8, payloadBytes);
    if (theBusModule.OnMessage(block.get(), nullptr) != 0) {
        std::abort();
    }
    window.Drain();
    return 0;
}
