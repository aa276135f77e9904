// The module table: one handle per program, library, data file or
// pseudo-module, with a generation so a freed handle is refused.
#include "platform/module_handle.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "module_table.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/text_case.h"

namespace plat {
namespace detail {

namespace {

std::string ProgramPath() {
    char resolved[PATH_MAX];
    // Empty when realpath fails; that empty path then never matches a path search.
    return realpath("/proc/self/exe", resolved) != nullptr ? std::string(resolved) : std::string();
}

std::string FileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    // The whole string when it holds no slash or backslash.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
    // Case-insensitive by lowering both UTF-8 strings and comparing them whole.
    return LowerCaseUtf8(a) == LowerCaseUtf8(b);
}

ModuleTable& ModuleTable::Get() {
    // Never deleted, so the table outlives static destruction.
    static ModuleTable* table = new ModuleTable;
    return *table;
}

// Slot 0 is taken by the program with one reference before any other entry is added, so its handle
// is Encode(0).
ModuleTable::ModuleTable() {
    Module program;
    program.kind = ModuleKind::Program;
    program.path = ProgramPath();
    program.refs = 1;
    modules_.push_back(std::move(program));
}

HMODULE ModuleTable::Encode(size_t index) const {
    // Bits 12 and up hold index plus one, bits 4 to 11 the slot's generation, the low nibble is 9;
    // index 2 with generation 5 gives 0x3000 | 0x50 | 0x9 = 0x3059. A handle is therefore never
    // null.
    return reinterpret_cast<HMODULE>(((index + 1) << 12) |
                                     (uintptr_t{modules_[index].generation} << 4) | 0x9);
}

Module* ModuleTable::FindLocked(HMODULE handle) {
    const auto v = reinterpret_cast<uintptr_t>(handle);
    const uintptr_t indexPlusOne = v >> 12;
    // Rejects values without the 9 tag, index zero (which Encode never yields) and indexes past
    // the table.
    if ((v & 0xF) != 0x9 || indexPlusOne == 0 || indexPlusOne > modules_.size()) {
        return nullptr;
    }
    Module& m = modules_[indexPlusOne - 1];
    // A freed slot, or a handle taken before the slot was freed and reused, fails here because
    // FreeLocked moved the generation on.
    if (m.kind == ModuleKind::None || ((v >> 4) & 0xFF) != m.generation) {
        return nullptr;
    }
    return &m;
}

HMODULE ModuleTable::AddLocked(Module module) {
    for (size_t i = 0; i < modules_.size(); ++i) {
        if (modules_[i].kind == ModuleKind::None) {
            // The freed slot's generation, already advanced by FreeLocked, is kept across the move
            // so old handles to this slot stay refused.
            const uint8_t generation = modules_[i].generation;
            modules_[i] = std::move(module);
            modules_[i].generation = generation;
            return Encode(i);
        }
    }
    modules_.push_back(std::move(module));
    return Encode(modules_.size() - 1);
}

HMODULE ModuleTable::FindByPathLocked(std::string_view path, ModuleKind kind) {
    for (size_t i = 0; i < modules_.size(); ++i) {
        const Module& m = modules_[i];
        // Kind None is a wildcard matching every kind except pseudo modules, which have no path;
        // the path is compared exactly, case included.
        if (m.kind != ModuleKind::None && m.kind != ModuleKind::Pseudo && m.path == path &&
            (kind == ModuleKind::None || m.kind == kind)) {
            return Encode(i);
        }
    }
    return nullptr;
}

HMODULE ModuleTable::FindByNameLocked(std::string_view name) {
    // A name with a folder must equal a stored path exactly; a bare name is compared
    // case-insensitively with each stored file name. Pseudo modules match on the query's file
    // name, data files never match, and the first slot in table order wins, so the program comes
    // before a library with the same file name.
    const bool withFolder = name.find_first_of("/\\") != std::string_view::npos;
    for (size_t i = 0; i < modules_.size(); ++i) {
        const Module& m = modules_[i];
        if (m.kind == ModuleKind::None || m.kind == ModuleKind::DataFile) {
            continue;
        }
        if (m.kind == ModuleKind::Pseudo ? SameName(m.pseudoName, FileNameOf(name))
            : withFolder                 ? m.path == name
                                         : SameName(FileNameOf(m.path), name)) {
            return Encode(i);
        }
    }
    return nullptr;
}

void ModuleTable::FreeLocked(HMODULE handle) {
    Module* m = FindLocked(handle);
    if (m != nullptr) {
        // Taken before the reset because Module{} clears the generation; the uint8_t wraps from
        // 255 to 0.
        const uint8_t next = static_cast<uint8_t>(m->generation + 1);
        *m = Module{};
        m->generation = next;
    }
}

}  // namespace detail

using detail::Module;
using detail::ModuleKind;
using detail::ModuleTable;

namespace {

std::mutex& PseudoLock() {
    static std::mutex m;
    return m;
}
std::vector<std::pair<std::string, PseudoModuleLookup>>& Pseudos() {
    // Heap-allocated and never freed, like the table.
    static auto* list = new std::vector<std::pair<std::string, PseudoModuleLookup>>;
    return *list;
}

// Only the file-name part of name is compared, so "C:\x\foo.dll" finds a module registered as
// "foo.dll"; canonical receives the registered spelling, which then keys the table entry.
PseudoModuleLookup FindPseudo(std::string_view name, std::string* canonical) {
    const size_t slash = name.find_last_of("/\\");
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    std::lock_guard<std::mutex> lock(PseudoLock());
    for (const auto& [n, lookup] : Pseudos()) {
        if (detail::SameName(n, file)) {
            *canonical = n;
            return lookup;
        }
    }
    return nullptr;
}

std::string NativeOfLoaded(LibraryHandle lib) {
    link_map* map = nullptr;
    // Asks the loader which file it actually opened for this handle, so two spellings of one
    // library yield the same key.
    if (dlinfo(lib, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
        return {};
    }
    char resolved[PATH_MAX];
    // Resolved through realpath so it compares equal to paths stored by ModuleOfAddress; the
    // loader's own name is kept when realpath fails.
    return realpath(map->l_name, resolved) != nullptr ? std::string(resolved)
                                                      : std::string(map->l_name);
}

}  // namespace

void RegisterPseudoModule(std::string_view name, PseudoModuleLookup lookup) {
    std::lock_guard<std::mutex> lock(PseudoLock());
    for (auto& [n, l] : Pseudos()) {
        // Registering a name again, in any case, replaces its lookup and keeps the first spelling.
        if (detail::SameName(n, name)) {
            l = lookup;
            return;
        }
    }
    Pseudos().emplace_back(std::string(name), lookup);
}

HMODULE LoadLibraryExW(WStringView path, uint32_t flags) {
    const std::string utf8 = Utf16ToUtf8(path);
    // Pseudo modules are tried first, then data files, then real libraries; a path that converts
    // to empty UTF-8 loads nothing.
    if (utf8.empty()) {
        return nullptr;
    }
    ModuleTable& t = ModuleTable::Get();
    std::string pseudoName;
    if (PseudoModuleLookup lookup = FindPseudo(utf8, &pseudoName)) {
        std::lock_guard<std::mutex> lock(t.mutex());
        if (HMODULE h = t.FindByNameLocked(pseudoName)) {
            // A repeated load of a pseudo module returns the same handle with one more reference.
            ++t.FindLocked(h)->refs;
            return h;
        }
        Module m;
        m.kind = ModuleKind::Pseudo;
        m.pseudoName = pseudoName;
        m.lookup = lookup;
        m.refs = 1;
        return t.AddLocked(std::move(m));
    }
    if ((flags & LOAD_LIBRARY_AS_DATAFILE) != 0) {
        // A data file is never loaded, only resolved and checked readable; it is keyed by its
        // resolved path, so two spellings of one file share a single entry.
        const std::optional<std::string> native = ToNativePathUtf8(utf8);
        char resolved[PATH_MAX];
        if (!native || realpath(native->c_str(), resolved) == nullptr ||
            access(resolved, R_OK) != 0) {
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(t.mutex());
        if (HMODULE h = t.FindByPathLocked(resolved, ModuleKind::DataFile)) {
            ++t.FindLocked(h)->refs;
            return h;
        }
        Module m;
        m.kind = ModuleKind::DataFile;
        m.path = resolved;
        m.refs = 1;
        return t.AddLocked(std::move(m));
    }
    LibraryHandle lib = LoadLibrary(utf8);
    if (lib == nullptr) {
        return nullptr;
    }
    const std::string native = NativeOfLoaded(lib);
    std::lock_guard<std::mutex> lock(t.mutex());
    // The wildcard search may return a data-file entry for the same file; that case falls through
    // and adds a separate Library entry.
    if (HMODULE h = t.FindByPathLocked(native, ModuleKind::None)) {
        Module* m = t.FindLocked(h);
        if (m->kind == ModuleKind::Library || m->kind == ModuleKind::Mapped) {
            if (m->library == nullptr) {
                m->library = lib;  // a mapped module now holds a load of its own
            } else {
                // The entry keeps exactly one dlopen reference and counts its own references in
                // refs, so any further dlopen is released at once.
                dlclose(lib);  // one load per entry; the count is ours
            }
            m->kind = ModuleKind::Library;
            ++m->refs;
            return h;
        }
        if (m->kind == ModuleKind::Program) {
            // Loading the program's own file returns the program handle without taking a
            // reference, matching FreeLibrary, which ignores program references.
            dlclose(lib);
            return h;
        }
    }
    Module m;
    m.kind = ModuleKind::Library;
    m.path = native;
    m.library = lib;
    m.refs = 1;
    return t.AddLocked(std::move(m));
}

HMODULE LoadLibraryW(WStringView path) {
    return LoadLibraryExW(path, 0);
}

bool FreeLibrary(HMODULE module) {
    ModuleTable& t = ModuleTable::Get();
    LibraryHandle unload = nullptr;
    {
        std::lock_guard<std::mutex> lock(t.mutex());
        Module* m = t.FindLocked(module);
        if (m == nullptr) {
            return false;
        }
        // Program and mapped entries report success without any change; others lose one reference
        // and, at zero, the slot is freed.
        if (m->kind == ModuleKind::Program || m->kind == ModuleKind::Mapped) {
            return true;
        }
        if (--m->refs > 0) {
            return true;
        }
        unload = m->library;
        t.FreeLocked(module);
    }
    if (unload != nullptr) {
        // dlclose runs after the table lock is released, through the LibraryHandle overload.
        FreeLibrary(unload);
    }
    return true;
}

void* GetProcAddress(HMODULE module, const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    ModuleTable& t = ModuleTable::Get();
    LibraryHandle lib = nullptr;
    PseudoModuleLookup lookup = nullptr;
    std::string pseudoName;
    bool program = false;
    {
        // Fields are copied under the lock and the lookup or dlsym runs after it is released, so a
        // lookup that calls back into the table cannot deadlock on this non-recursive mutex.
        std::lock_guard<std::mutex> lock(t.mutex());
        Module* m = t.FindLocked(module);
        if (m == nullptr) {
            return nullptr;
        }
        lib = m->library;
        lookup = m->lookup;
        pseudoName = m->pseudoName;
        program = m->kind == ModuleKind::Program;
    }
    if (lookup != nullptr) {
        return lookup(pseudoName, name);
    }
    if (program) {
        // RTLD_DEFAULT searches the global symbol scope, not only the executable itself.
        return dlsym(RTLD_DEFAULT, name);
    }
    // Mapped entries that were never loaded, and data files, hold no library and yield null.
    return lib != nullptr ? GetProcAddress(lib, name) : nullptr;
}

HMODULE GetModuleHandleW(const char16_t* name) {
    ModuleTable& t = ModuleTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    if (name == nullptr) {
        return t.ProgramLocked();
    }
    std::string utf8 = Utf16ToUtf8(WStringView(name));
    // Only a name with a separator is turned into a native path, so it can equal a stored path;
    // bare names stay as given for the file-name comparison.
    if (std::optional<std::string> native = ToNativePathUtf8(utf8);
        native && utf8.find_first_of("/\\") != std::string::npos) {
        utf8 = *native;
    }
    return t.FindByNameLocked(utf8);
}

HMODULE ModuleOfAddress(const void* address) {
    const std::string path = ModulePathOfAddress(address);
    if (path.empty()) {
        return nullptr;
    }
    ModuleTable& t = ModuleTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    if (HMODULE h = t.FindByPathLocked(path, ModuleKind::None); h != nullptr) {
        // A data-file entry for the same file does not count as the code's module.
        if (t.FindLocked(h)->kind != ModuleKind::DataFile) {
            return h;
        }
    }
    // A library the loader mapped (a dependency): known from now on, never
    // unloaded through its handle.
    Module m;
    m.kind = ModuleKind::Mapped;
    m.path = path;
    // refs stays at its default, and FreeLibrary never frees a mapped entry; a later
    // LoadLibraryExW of the same file turns it into a Library entry.
    return t.AddLocked(std::move(m));
}

std::string ModuleFilePath(HMODULE module) {
    ModuleTable& t = ModuleTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    Module* m = t.FindLocked(module);
    return m != nullptr ? m->path : std::string();
}

uint32_t GetModuleFileNameW(HMODULE module, char16_t* buffer, uint32_t size) {
    if (module == nullptr) {
        module = GetModuleHandleW(nullptr);
    }
    const std::string path = ModuleFilePath(module);
    if (path.empty() || buffer == nullptr || size == 0) {
        return 0;
    }
    const WString wide = ToWindowsPathW(path);
    // Truncates to size - 1 units and always terminates: a path of 20 units with size 8 copies 7,
    // writes the terminator at buffer[7] and returns 7.
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(wide.size(), size - 1));
    std::copy_n(wide.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

}  // namespace plat
