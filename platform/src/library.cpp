#include "platform/library.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <mutex>

#include "platform/files.h"

namespace plat {
namespace {

thread_local std::string t_lastError;

}  // namespace

LibraryHandle LoadLibrary(std::string_view path) {
    const std::string native = fs::Native(path);
    void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        t_lastError = error != nullptr ? error : "cannot load " + native;
    }
    return handle;
}

void* GetProcAddress(LibraryHandle library, const char* name) {
    if (library == nullptr || name == nullptr) {
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        const char* error = dlerror();
        t_lastError = error != nullptr ? error : std::string("no export ") + name;
    }
    return symbol;
}

bool FreeLibrary(LibraryHandle library) {
    return library != nullptr && dlclose(library) == 0;
}

std::string LastLibraryError() {
    return t_lastError;
}

std::string ModulePathOfAddress(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    char resolved[PATH_MAX];
    // The main program may be reported by the name it was started with.
    const char* name = info.dli_fname;
    if (realpath(name, resolved) != nullptr) {
        return resolved;
    }
    if (realpath("/proc/self/exe", resolved) != nullptr) {
        return resolved;
    }
    return name;
}

}  // namespace plat
