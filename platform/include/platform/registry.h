// The registry: a tree of keys holding named, typed values, under three
// roots, with the Windows calls' meaning and result codes.
//
// Storage. Each hive is one file under the system root (drive C:), the root
// as it is at each call (a changed root is followed, as by the folder calls):
//   HKEY_LOCAL_MACHINE  C:\Windows\system32\config\machine.hive
//   HKEY_CURRENT_USER   C:\Users\<user>\user.hive
//   HKEY_CLASSES_ROOT   no file of its own: a view of the machine's
//                       SOFTWARE\Classes (created on the first write there)
// A change is written at once, atomically (a whole new file renamed over the
// old one), under a cross-process lock (an flock on "<hive file>.lock"), so
// no reader ever sees half a file and two processes never lose each other's
// changes. Each call first checks the hive file and re-reads it when another
// process has replaced it; an unchanged file is never parsed again. A hive
// file that is damaged answers ERROR_BADDB to every call on it and is never
// overwritten. The file format is described in docs/architecture.md.
//
// Names. Key and value names compare ignoring case; a key name is one to
// 255 UTF-16 units without backslash, a path joins names with backslashes
// (a trailing one is allowed). The empty value name is the key's default
// value. Enumeration lists subkeys ordered by name, values in the order they
// were first set.
//
// Text. Names and string data (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) are kept
// in UTF-16. The ...A calls take and give names and string data in the ANSI
// code page (codepage.h) and convert them; the ...W calls take UTF-16 names,
// and their data bytes are stored as given. Data of the other types are
// plain bytes either way.
//
// Lengths. A value keeps exactly the bytes it was set with: text set without
// a terminating zero is stored and read back without one. A query never
// reads or writes past the stored bytes or the caller's buffer, and a query
// of string data always leaves a terminated text: see RegQueryValueExA.
//
// Threads. Every call may be made from any thread; the process's registry
// state is guarded by one lock. Handles belong to the process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/error_codes.h"

namespace plat {

// A key handle: one of the three roots, or a key this process opened.
// Opened handles are numbers that are never given out again, so a closed
// handle is refused (ERROR_INVALID_HANDLE) and never reaches another key.
struct HKey {
    uint32_t value = 0;

    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(HKey, HKey) = default;
};

inline constexpr HKey HKEY_CLASSES_ROOT{0x80000000u};
inline constexpr HKey HKEY_CURRENT_USER{0x80000001u};
inline constexpr HKey HKEY_LOCAL_MACHINE{0x80000002u};

// Value types.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;
inline constexpr uint32_t REG_QWORD = 11;

// Access rights of a handle. A call that needs a right the handle lacks
// answers ERROR_ACCESS_DENIED. The roots have every right.
using RegSam = uint32_t;
inline constexpr RegSam KEY_QUERY_VALUE = 0x0001;         // query, enumerate values
inline constexpr RegSam KEY_SET_VALUE = 0x0002;           // set, delete values
inline constexpr RegSam KEY_CREATE_SUB_KEY = 0x0004;      // create subkeys
inline constexpr RegSam KEY_ENUMERATE_SUB_KEYS = 0x0008;  // enumerate subkeys
inline constexpr RegSam KEY_READ = 0x20019;
inline constexpr RegSam KEY_WRITE = 0x20006;
inline constexpr RegSam KEY_ALL_ACCESS = 0xF003F;

// What RegCreateKeyEx found.
inline constexpr uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

// Limits, in UTF-16 units and bytes.
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxValueNameLength = 16383;
inline constexpr size_t kMaxKeyDepth = 512;
inline constexpr uint32_t kMaxValueBytes = 16u << 20;

// Opens the existing key `subKey` below `parent` (an empty path opens a new
// handle to `parent`'s key) with the rights `access`. ERROR_FILE_NOT_FOUND
// when a key of the path is missing.
LStatus RegOpenKeyExA(HKey parent, std::string_view subKey, RegSam access, HKey* result);
LStatus RegOpenKeyExW(HKey parent, WStringView subKey, RegSam access, HKey* result);

// Opens `subKey`, creating it and every missing key above it. Needs
// KEY_CREATE_SUB_KEY on `parent` when something is created. `disposition`,
// when given, receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LStatus RegCreateKeyExA(HKey parent, std::string_view subKey, RegSam access, HKey* result,
                        uint32_t* disposition = nullptr);
LStatus RegCreateKeyExW(HKey parent, WStringView subKey, RegSam access, HKey* result,
                        uint32_t* disposition = nullptr);

LStatus RegCloseKey(HKey key);

// Reads a value. `type` (when given) receives its type. The data:
//  - `data` null: `*dataSize` receives the size a buffer needs;
//  - `*dataSize` below that size: `*dataSize` receives it, the buffer is
//    left untouched, and the answer is ERROR_MORE_DATA;
//  - otherwise the data are copied, `*dataSize` receives their exact size,
//    and the answer is ERROR_SUCCESS.
// For string data the size a buffer needs counts a terminating zero (one
// byte for ...A, two for ...W) when the stored data do not end with one, and
// that zero is written after the data; the size received on success never
// counts it. So text stored without a terminator and exactly as long as the
// buffer answers ERROR_MORE_DATA. `dataSize` may be null only when `data` is.
// ERROR_FILE_NOT_FOUND when the value does not exist.
LStatus RegQueryValueExA(HKey key, std::string_view valueName, uint32_t* type, void* data,
                         uint32_t* dataSize);
LStatus RegQueryValueExW(HKey key, WStringView valueName, uint32_t* type, void* data,
                         uint32_t* dataSize);

// Creates or replaces a value with `dataSize` bytes of `data` (null only when
// `dataSize` is 0), at most kMaxValueBytes after conversion.
LStatus RegSetValueExA(HKey key, std::string_view valueName, uint32_t type, const void* data,
                       uint32_t dataSize);
LStatus RegSetValueExW(HKey key, WStringView valueName, uint32_t type, const void* data,
                       uint32_t dataSize);

LStatus RegDeleteValueA(HKey key, std::string_view valueName);
LStatus RegDeleteValueW(HKey key, WStringView valueName);

// Deletes the key `subKey` (an empty path: `key` itself), which must have no
// subkeys (else ERROR_ACCESS_DENIED). A root cannot be deleted. Handles open
// on a deleted key answer ERROR_KEY_DELETED from then on.
LStatus RegDeleteKeyA(HKey key, std::string_view subKey);
LStatus RegDeleteKeyW(HKey key, WStringView subKey);

// Deletes `subKey` with everything below it; an empty path deletes every
// subkey and value of `key` and keeps the key.
LStatus RegDeleteTreeA(HKey key, std::string_view subKey);
LStatus RegDeleteTreeW(HKey key, WStringView subKey);

// The name of the subkey at `index` (KEY_ENUMERATE_SUB_KEYS), or of the
// value at `index` with its type (KEY_QUERY_VALUE); ERROR_NO_MORE_ITEMS past
// the last one.
LStatus RegEnumKeyExA(HKey key, uint32_t index, std::string* name);
LStatus RegEnumKeyExW(HKey key, uint32_t index, WString* name);
LStatus RegEnumValueA(HKey key, uint32_t index, std::string* name, uint32_t* type);
LStatus RegEnumValueW(HKey key, uint32_t index, WString* name, uint32_t* type);

}  // namespace plat
