// Arbitrary bytes as a user's upload speed file, read back by
// LoadUploadSpeedMode: whatever it takes must be one of the valid settings.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mlc/uservideo/upload_speed_file.h"
#include "platform/codepage.h"

namespace {

// Made once per process with mkdtemp and set as the user video folder before any load; if it
// cannot be made the process exits, since no run could reach the file.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string path = "/tmp/vxt-fuzz-speed-" + std::to_string(getpid()) + "-XXXXXX";
        if (mkdtemp(path.data()) == nullptr) {
            std::perror("scratch folder");
            std::exit(1);
        }
        SetUserVideoFolder(plat::Utf8ToUtf16(path));
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The name ends in the same "fuzz" that is passed as the user below.
    const std::string path = Folder() + "/UploadSpeedModefuzz.xml";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    // Sentinels: mode 1 and speed 123, so a load that takes no speed is seen to leave the speed
    // alone.
    tagUploadSpeedSetting setting{1, 123};
    LoadUploadSpeedMode(u"fuzz", setting);
    const bool valid = setting.mode == 1 || setting.mode == 2 ||
                       (setting.mode == 3 && setting.speed >= kUploadSpeedMin &&
                        setting.speed <= kUploadSpeedMax);
    // The speed may change only when the mode becomes 3; for example, a result of mode 2 with
    // speed 500 aborts.
    if (!valid || (setting.mode != 3 && setting.speed != 123)) {
        std::abort();
    }
    return 0;
}
