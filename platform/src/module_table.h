// The module table behind module handles (internal to the base layer).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/library.h"
#include "platform/module_handle.h"

namespace plat::detail {

enum class ModuleKind { None, Program, Library, Mapped, DataFile, Pseudo };

struct ModuleResources;  // module_resources.cpp

bool SameName(std::string_view a, std::string_view b);  // ignoring case

struct Module {
    ModuleKind kind = ModuleKind::None;
    uint8_t generation = 0;
    std::string path;        // native, resolved; empty for a pseudo-module
    std::string pseudoName;  // as registered
    LibraryHandle library = nullptr;
    PseudoModuleLookup lookup = nullptr;
    int refs = 0;
    // Read from the file on first use, kept while the module is.
    std::shared_ptr<const ModuleResources> resources;
};

class ModuleTable {
public:
    static ModuleTable& Get();
    std::mutex& mutex() { return mutex_; }
    Module* FindLocked(HMODULE handle);
    HMODULE AddLocked(Module module);
    HMODULE FindByPathLocked(std::string_view path, ModuleKind kind);
    HMODULE FindByNameLocked(std::string_view name);
    void FreeLocked(HMODULE handle);
    HMODULE ProgramLocked() const { return Encode(0); }

private:
    ModuleTable();
    HMODULE Encode(size_t index) const;
    std::mutex mutex_;
    std::vector<Module> modules_;
};

}  // namespace plat::detail
