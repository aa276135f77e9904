// A component of the video-on-demand vendor's player package, as the
// registrar sees it: a library with a registration export. Each call of
// DllRegisterServer appends the library's full path, and a line feed, to the
// file that VXT_REGISTER_LOG names. Built under each of the package's file
// names; with VENDOR_NO_EXPORT, a library without the export. A library
// that also carries a control (VENDOR_CONTROL) registers its classes too.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(VENDOR_CONTROL)
int32_t RegisterVendorControl();  // the control's source
#endif

#if !defined(VENDOR_NO_EXPORT)
extern "C" __attribute__((visibility("default"))) int32_t DllRegisterServer() {
#if defined(VENDOR_CONTROL)
    if (RegisterVendorControl() != 0) {
        return 1;
    }
#endif
    const char* log = std::getenv("VXT_REGISTER_LOG");
    Dl_info info{};
    if (log == nullptr || dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) == 0 ||
        info.dli_fname == nullptr) {
        return 1;
    }
    if (FILE* file = std::fopen(log, "a")) {
        std::fprintf(file, "%s\n", info.dli_fname);
        std::fclose(file);
    }
    return 0;
}
#else
extern "C" __attribute__((visibility("default"))) int32_t DllCanUnloadNow() {
    return 0;
}
#endif
