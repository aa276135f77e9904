// The control's data-copy handler with any code and any bytes: the first
// byte picks a code (mostly the host's four, sometimes any), the rest is
// the message's data.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mlc/reelbox_ctrl.h"
#include "mls/settings/setting.h"

namespace {

CReelboxCtrl& Control() {
    static CReelboxCtrl* control = [] {
        theSetting.Init();
        auto* made = new CReelboxCtrl(nullptr);
        made->AddRef();
        return made;
    }();
    return *control;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    static constexpr uint32_t kCodes[] = {2241, 2243, 2244, 2248};
    uint32_t code = kCodes[data[0] % 4];
    if (data[0] >= 0xF0 && size >= 5) {
        std::memcpy(&code, data + 1, 4);
        data += 4;
        size -= 4;
    }
    // A null pointer with a size, as a careless sender might pass.
    const bool nullData = (data[0] & 0x08) != 0;
    Control().OnCopyData(code, nullData ? nullptr : data + 1, static_cast<uint32_t>(size - 1));
    return 0;
}
