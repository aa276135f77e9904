// Loading shared libraries by path (Windows-form or Linux) and finding their
// exports by name.
#pragma once

#include <string>
#include <string_view>

namespace plat {

using LibraryHandle = void*;

// Loads a library by full path, or by a relative one ("x.dll" or
// "system\players\x.dll"), which is looked for in the running program's
// folder, then in the system folder (C:\Windows\system32), and never in the
// current folder, where anyone may have put a library of that name.
// nullptr when the library cannot be loaded; LastLibraryError() says why.
LibraryHandle LoadLibrary(std::string_view path);
void* GetProcAddress(LibraryHandle library, const char* name);
bool FreeLibrary(LibraryHandle library);
std::string LastLibraryError();

// Native path of the shared object (or program) that holds `address`.
std::string ModulePathOfAddress(const void* address);

}  // namespace plat
