// Settings files of the library and of the vendor's player package, the
// per-user folder they move to on newer systems, and the host's folder.
#pragma once

#include <cstdint>
#include <string>

namespace glintcast {

// True when the system's major version is above 5 (6 when it cannot be
// asked). Worked out once.
bool IsVistaOrLater();

// The per-user folder: the user's application-data folder + "\Zorbiant",
// worked out once, never created. Copied into `buffer` only when it holds at
// least 260 characters.
void GetUserDataFolder(char* buffer, uint32_t size);

// The settings-file calls: on newer systems a file name without a backslash
// is the per-user folder's; other names go to the system's calls unchanged
// (which take a bare name from the Windows folder).
int32_t GetProfileIntEx(const char* section, const char* key, int32_t defaultValue,
                        const char* file);
uint32_t GetProfileStringEx(const char* section, const char* key, const char* defaultValue,
                            char* buffer, uint32_t size, const char* file);
bool WriteProfileStringEx(const char* section, const char* key, const char* value,
                          const char* file);

// The folder of the running program, with its last backslash; false when
// the path holds none or is longer than 259 characters (never a cut path).
bool GetHostExeFolder(std::string* folder);

// Forgets the values kept on first use (tests switch systems between cases).
void ForgetKeptSettings();

}  // namespace glintcast
