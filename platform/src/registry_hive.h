// The key tree of one hive in memory, and the name rules every registry call
// shares. Not thread-safe: the registry's lock guards it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/error_codes.h"

namespace plat::reg {

struct HiveValue {
    WString name;  // as first set
    uint32_t type = 0;
    std::string data;  // exactly the stored bytes
};

struct HiveKey {
    WString name;                   // as created; empty for the hive's root
    WString folded;                 // FoldName(name)
    std::vector<HiveValue> values;  // in the order first set
    // Ordered by folded name, so lookups ignore case and enumeration is
    // ordered; never two of one folded name.
    std::vector<std::unique_ptr<HiveKey>> subkeys;

    HiveValue* FindValue(WStringView name);
    // Sets (or replaces) a value, keeping its place and first spelling.
    void SetValue(WStringView name, uint32_t type, std::string data);
    bool DeleteValue(WStringView name);
    HiveKey* FindSubkey(WStringView foldedName);
    // The subkey, created when missing; `created` says which.
    HiveKey& AddSubkey(WStringView name, bool* created);
    bool RemoveSubkey(WStringView foldedName);
};

// The name with every UTF-16 unit mapped to its upper case, as the registry
// compares names.
WString FoldName(WStringView name);

// A key path split into its folded names. A trailing backslash is allowed;
// an empty name elsewhere gives ERROR_BAD_PATHNAME, an over-long one or too
// many levels ERROR_INVALID_PARAMETER.
struct KeyPath {
    std::vector<WString> names;  // as given
    std::vector<WString> folded;
};
LStatus SplitKeyPath(WStringView path, KeyPath* out);

// True when `name` can name a key: 1 to kMaxKeyNameLength units, no backslash.
bool IsValidKeyName(WStringView name);

}  // namespace plat::reg
