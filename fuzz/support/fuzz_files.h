// A private folder for one fuzz process and a file in it written with the
// current input, for targets whose parser reads from disk.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_support {

inline const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = "/tmp/vxt-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        // Every root of the platform layer lands here too.
        setenv("VXT_ROOT", pattern.c_str(), 1);
        static const std::string removal = pattern;
        std::atexit([] { std::system(("rm -rf '" + removal + "'").c_str()); });
        return pattern;
    }();
    return folder;
}

// Writes `size` bytes to Folder()/`name`; the file's path.
inline std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    if (size != 0 && std::fwrite(data, 1, size, file) != size) {
        std::abort();
    }
    std::fclose(file);
    return path;
}

}  // namespace fuzz_support
