// The dialog library reads its strings file from the installation folder; a
// damaged or hostile file must load or fail cleanly.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "dialog_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path =
        "/tmp/vxt-fuzz-osd-strings-" + std::to_string(getpid()) + ".xml";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    osd::CDialogStrings& table = osd::CDialogStrings::GetInstance();
    table.ResetForTesting();
    if (table.Load(path) == 0) {
        (void)table.GetFontFace();
    }
    return 0;
}
