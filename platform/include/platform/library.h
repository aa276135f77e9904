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

// The process-wide library folder (Windows-form or Linux path, ANSI code
// page; a relative one counts from the current folder at each use). A
// library named without a folder is looked for there first, and programs
// started afterwards get it at the head of their library path
// (LD_LIBRARY_PATH), so they find their own libraries beside them. An empty
// text clears it.
void SetDllDirectory(std::string_view folder);
std::string GetDllDirectory();

// Native path of the shared object (or program) that holds `address`.
std::string ModulePathOfAddress(const void* address);

}  // namespace plat
