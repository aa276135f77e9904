// A component library whose registration appends a line to a marker file
// beside the library ("<library>.registered").
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" __attribute__((visibility("default"))) int32_t DllRegisterServer() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&DllRegisterServer), &info) == 0 ||
        info.dli_fname == nullptr) {
        return 1;
    }
    const std::string marker = std::string(info.dli_fname) + ".registered";
    if (FILE* out = std::fopen(marker.c_str(), "ab")) {
        std::fputs("registered\n", out);
        std::fclose(out);
    }
    return 0;
}
