/*
 * Loads shared libraries through dlopen with a Windows-style lookup: a name that is not a full
 * path is searched for in the program's folder, the folder set by SetDllDirectory, then the system
 * folder, and the first file that exists is opened. Failures from loading and from symbol lookup
 * are kept per thread for LastLibraryError. The library folder lives in one mutex-guarded object
 * shared by the setter and the getter. ModulePathOfAddress maps a code address back to the
 * resolved path of the object that holds it.
 */
#include "platform/library.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <mutex>

#include "platform/files.h"
#include "platform/folders.h"

namespace plat {
namespace {

// Per thread, so one thread's failure never overwrites another's message; each failing LoadLibrary
// or GetProcAddress replaces it, and a success leaves it unchanged.
thread_local std::string t_lastError;

struct DllDirectory {
    std::mutex mutex;
    std::string folder;
};

DllDirectory& TheDllDirectory() {
    // Allocated once and never deleted, so the object stays valid even for calls made during
    // static destruction.
    static DllDirectory* directory = new DllDirectory;
    return *directory;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// A drive path ("C:\..."), a rooted one ("\..." or "/...") or a UNC name.
bool IsFullPath(std::string_view path) {
    if (!path.empty() && IsSeparator(path[0])) {
        return true;
    }
    // "C:\x" passes because index 1 is ':' and index 2 a separator; "C:x" and "lib.so" fail and go
    // through SearchLibrary.
    return path.size() >= 3 && path[1] == ':' && IsSeparator(path[2]);
}

std::string FolderOf(const std::string& file) {
    const size_t cut = file.find_last_of("\\/");
    // Keeps the trailing separator: "C:\app\prog.exe" gives "C:\app\", and a name with no
    // separator gives empty, which the search skips.
    return cut == std::string::npos ? std::string() : file.substr(0, cut + 1);
}

std::string WithSeparator(std::string folder) {
    if (!folder.empty() && !IsSeparator(folder.back())) {
        // "D:\libs" becomes "D:\libs\" so the relative name can be appended directly; an empty
        // folder stays empty.
        folder.push_back('\\');
    }
    return folder;
}

// The program's folder, the library folder (SetDllDirectory), then the
// system folder; never the current folder. Empty when none has it.
std::string SearchLibrary(std::string_view relative) {
    if (relative.empty()) {
        return {};
    }
    for (const std::string& folder : {FolderOf(GetModuleFileNameA()),
                                      WithSeparator(GetDllDirectory()),
                                      WithSeparator(GetSystemDirectoryA())}) {
        if (folder.empty()) {
            continue;
        }
        std::string candidate = folder + std::string(relative);
        // Only existence is checked, so a file that exists in an earlier folder but cannot be
        // loaded is not retried in a later one.
        if (fs::Exists(candidate)) {
            return candidate;
        }
    }
    return {};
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
    std::string full(path);
    if (!IsFullPath(path)) {
        full = SearchLibrary(path);
        if (full.empty()) {
            t_lastError = "not in the program's or the system folder: " + std::string(path);
            return nullptr;
        }
    }
    const std::string native = fs::Native(full);
    // RTLD_NOW binds every symbol at load, so unresolved ones fail here instead of at first call;
    // RTLD_LOCAL keeps the library's symbols out of the global scope used by later loads.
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
    // Clears any stale error so the dlerror read after a null result belongs to this lookup.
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
    // Resolves relative and symlinked names; when that fails, the running executable's path is
    // used, and the raw name only when both fail.
    if (realpath(name, resolved) != nullptr) {
        return resolved;
    }
    if (realpath("/proc/self/exe", resolved) != nullptr) {
        return resolved;
    }
    return name;
}

}  // namespace plat
