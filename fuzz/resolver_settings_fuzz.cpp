// Linkprobe.cfg: any settings file is read without harm, and every slot then
// has a value (the file's or the built-in one).
#include <cstdint>
#include <cstdlib>

#include "settings.h"
#include "support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace linkprobe;
    LoadSettingsFile(fuzz_support::WriteInput("Linkprobe.cfg", data, size));
    size_t total = 0;
    for (int i = 0; i < static_cast<int>(Slot::Count); ++i) {
        total += Setting(static_cast<Slot>(i)).size();
        if (SettingKey(static_cast<Slot>(i)) == nullptr) {
            std::abort();
        }
    }
    if (total > size + 64 * 1024) {
        std::abort();  // values come from the file or the defaults only
    }
    return 0;
}
