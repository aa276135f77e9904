// String resources. A program registers its string table at start, as the
// resource compiler did; the loaders answer from it. Numbers follow the
// Windows layout: string n lives in block n/16 + 1.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/codepage.h"

namespace plat {

// Replaces the process's string table (UTF-8 texts by number).
void RegisterStringTable(std::map<uint32_t, std::string> table);

// Size in bytes of the block that holds string `id` as the resource section
// stores it (UTF-16 counted strings), 0 when the block is missing.
uint32_t StringBlockSize(uint32_t id);

// Copies string `id` into `buffer` (at most size-1 units plus a zero) and
// returns the number of units copied, 0 when it is missing. Narrow text is in
// the ANSI code page.
int LoadStringA(uint32_t id, char* buffer, int size);
int LoadStringW(uint32_t id, char16_t* buffer, int size);

}  // namespace plat
