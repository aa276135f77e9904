// Language string files come from the installation folder; a damaged or
// hostile file must load or fail cleanly.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "common/language_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/vxt-fuzz-strings-" + std::to_string(getpid()) + ".xml";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    if (CLanguageTable::GetInstance().Load(path.c_str()) == 0) {
        (void)CLanguageTable::GetInstance().GetString(70047);
    }
    return 0;
}
