// Module handles: the running program, libraries loaded by name or path,
// files opened only for their resources, and pseudo-modules that stand for
// system libraries (their entries come from a lookup the window system
// registers). Each module is known by one handle for its lifetime; a freed
// or foreign handle is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace plat {

using HMODULE = struct HINSTANCE__*;
using HINSTANCE = HMODULE;

// Flags of LoadLibraryExW.
inline constexpr uint32_t LOAD_LIBRARY_AS_DATAFILE = 0x00000002;

// A library by path or name (the library search of library.h). A name
// registered as a pseudo-module gives that module. Each load counts; null
// when nothing can be loaded.
HMODULE LoadLibraryW(WStringView path);
// With LOAD_LIBRARY_AS_DATAFILE the file is only read for its resources
// (no code runs); any program or library file of the suite will do.
HMODULE LoadLibraryExW(WStringView path, uint32_t flags);
bool FreeLibrary(HMODULE module);
// An export of a loaded library or an entry of a pseudo-module; null for a
// data file, a missing name or a bad handle.
void* GetProcAddress(HMODULE module, const char* name);

// Null: the running program. Else a module loaded already, by file name or
// path (compared ignoring case); null when none.
HMODULE GetModuleHandleW(const char16_t* name);
// The module whose code or data holds `address` (the program or a library).
HMODULE ModuleOfAddress(const void* address);
// Native path of the module's file; empty for a pseudo-module or bad handle.
std::string ModuleFilePath(HMODULE module);
// Windows-form file name of the module, as GetModuleFileName gives it.
uint32_t GetModuleFileNameW(HMODULE module, char16_t* buffer, uint32_t size);

// A pseudo-module: loading `name` (ignoring case, with or without a folder)
// gives a module whose entries `lookup` answers (null: absent).
using PseudoModuleLookup = void* (*)(std::string_view module, std::string_view entry);
void RegisterPseudoModule(std::string_view name, PseudoModuleLookup lookup);

}  // namespace plat
