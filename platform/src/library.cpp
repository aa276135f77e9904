#include "platform/library.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <mutex>

#include "platform/files.h"

namespace plat {
namespace {

thread_local std::string t_lastError;

struct DllDirectory {
    std::mutex mutex;
    std::string folder;
};

DllDirectory& TheDllDirectory() {
    static DllDirectory* directory = new DllDirectory;
    return *directory;
}

// A bare library name is looked for in the library folder first.
std::string InDllDirectory(std::string_view name) {
    if (name.find_first_of("/\\") != std::string_view::npos) {
        return {};
    }
    const std::string folder = GetDllDirectory();
    if (folder.empty()) {
        return {};
    }
    const std::string candidate = fs::Native(folder + "\\" + std::string(name));
    return fs::Exists(candidate) ? candidate : std::string();
}

}  // namespace

void SetDllDirectory(std::string_view folder) {
    DllDirectory& directory = TheDllDirectory();
    std::lock_guard<std::mutex> lock(directory.mutex);
    directory.folder = folder;
}

std::string GetDllDirectory() {
    DllDirectory& directory = TheDllDirectory();
    std::lock_guard<std::mutex> lock(directory.mutex);
    return directory.folder;
}

LibraryHandle LoadLibrary(std::string_view path) {
    std::string native = InDllDirectory(path);
    if (native.empty()) {
        native = fs::Native(path);
    }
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
