// Resources of a module. Every program and library of the suite carries its
// resources in its own file, in the ELF section ".vxt_resources" that the
// CMake function `vxt_target_resources` fills from listed files; a loaded
// module and the same file opened as data read the same bytes.
//
// Types and names are numbers (MAKEINTRESOURCE) or texts, compared
// ignoring case. The section is read from the file once per module and
// kept while the module is loaded; LockResource's pointer stays valid for
// that long. A damaged section gives no resources (and a log line).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/global_memory.h"
#include "platform/module_handle.h"

namespace plat {

// A number as a resource name or type (as the original casts it).
inline const char16_t* MakeIntResource(uint32_t id) {
    return reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(id & 0xFFFF));
}
inline bool IsIntResource(const char16_t* name) {
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}
#define MAKEINTRESOURCEW(id) ::plat::MakeIntResource(id)

// Numbered resource types.
inline const char16_t* const RT_CURSOR = MakeIntResource(1);
inline const char16_t* const RT_BITMAP = MakeIntResource(2);
inline const char16_t* const RT_ICON = MakeIntResource(3);
inline const char16_t* const RT_MENU = MakeIntResource(4);
inline const char16_t* const RT_DIALOG = MakeIntResource(5);
inline const char16_t* const RT_STRING = MakeIntResource(6);
inline const char16_t* const RT_RCDATA = MakeIntResource(10);
inline const char16_t* const RT_GROUP_ICON = MakeIntResource(14);
inline const char16_t* const RT_VERSION = MakeIntResource(16);

using HRSRC = struct HRSRC__*;
// LoadResource's handle (the bytes' address, as LockResource gives it).

// Null when the module, type or name is unknown (or the handle is bad).
HRSRC FindResourceW(HMODULE module, const char16_t* name, const char16_t* type);
// A handle of the resource's bytes (no copy; FreeResource does nothing).
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL loaded);
uint32_t SizeofResource(HMODULE module, HRSRC resource);
bool FreeResource(HGLOBAL loaded);

// The numbered resources of a type in the module, by ascending number.
std::vector<uint16_t> NumberedResourceIds(HMODULE module, const char16_t* type);

// String `id` of the module's string table (RT_STRING blocks of 16):
// copies at most size-1 units plus a zero and returns the units copied; 0
// when missing. With size 0 the buffer receives a pointer to the text
// (read-only, not terminated) and the result is its length.
int LoadStringW(HMODULE module, uint32_t id, char16_t* buffer, int size);

// The instance and resource handles of the module that runs the calling
// code (the caller's own library or program). The resource handle can be
// pointed at another module (a resource-only library).
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// ---------------------------------------------------------------------------
// The section's layout, for the writer and the checks.

// One resource: type and name as a number (`*Id`, `*Name` empty) or a text.
struct ResourceEntry {
    uint16_t typeId = 0;
    std::u16string typeName;
    uint16_t nameId = 0;
    std::u16string nameName;
    std::vector<uint8_t> data;
};
// Parses a section; false (and `out` empty) when anything is out of bounds.
bool ParseResourceSection(std::span<const uint8_t> bytes, std::vector<ResourceEntry>* out);
std::vector<uint8_t> WriteResourceSection(const std::vector<ResourceEntry>& entries);
// The section's bytes from an ELF file's image (64- or 32-bit, little
// endian); false when the file is not ELF or has no such section.
bool ExtractResourceSection(std::span<const uint8_t> file, std::vector<uint8_t>* section);

}  // namespace plat
