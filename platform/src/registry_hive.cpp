/*
 * Supplies the in-memory hive tree with names compared without regard to case: each UTF-16 unit is
 * upper-cased before comparing. A key's values sit in a vector in the order they were added and
 * are searched one by one. Subkeys are kept sorted by their folded name, so finding, adding and
 * removing them use binary search. SplitKeyPath turns a backslash path into the original and the
 * folded names that callers pass to those lookups.
 */
#include "registry_hive.h"

#include <algorithm>

#include "platform/registry.h"
#include "platform/text_case.h"

namespace plat::reg {
namespace {

char16_t FoldUnit(char16_t unit) {
    return UpperCaseUnit(unit);
}

bool EqualFolded(WStringView a, WStringView b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // Comparison is unit by unit, so the lengths must match first. Identical units skip the
        // fold.
        if (a[i] != b[i] && FoldUnit(a[i]) != FoldUnit(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

WString FoldName(WStringView name) {
    WString folded(name);
    for (char16_t& unit : folded) {
        unit = FoldUnit(unit);
    }
    return folded;
}

bool IsValidKeyName(WStringView name) {
    // Refuses empty or over-long names and any name holding a backslash or a NUL unit; the view of
    // length 2 is what makes NUL part of the search.
    return !name.empty() && name.size() <= kMaxKeyNameLength &&
           name.find_first_of(WStringView(u"\\\0", 2)) == WStringView::npos;
}

LStatus SplitKeyPath(WStringView path, KeyPath* out) {
    out->names.clear();
    out->folded.clear();
    size_t start = 0;
    while (start < path.size()) {
        // For example, "A\b" gives the names {"A", "b"} and the folded {"A", "B"}. A trailing
        // backslash just ends the loop, and an empty path gives no names and succeeds.
        const size_t end = std::min(path.find(u'\\', start), path.size());
        const WStringView name = path.substr(start, end - start);
        if (name.empty()) {
            return ERROR_BAD_PATHNAME;  // a leading or doubled backslash
        }
        if (!IsValidKeyName(name) || out->names.size() >= kMaxKeyDepth) {
            return ERROR_INVALID_PARAMETER;
        }
        out->names.emplace_back(name);
        out->folded.push_back(FoldName(name));
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

HiveValue* HiveKey::FindValue(WStringView name) {
    for (HiveValue& value : values) {
        if (EqualFolded(value.name, name)) {
            return &value;
        }
    }
    return nullptr;
}

void HiveKey::SetValue(WStringView name, uint32_t type, std::string data) {
    if (HiveValue* value = FindValue(name)) {
        value->type = type;
        value->data = std::move(data);
        return;
    }
    values.push_back(HiveValue{WString(name), type, std::move(data)});
}

bool HiveKey::DeleteValue(WStringView name) {
    const auto it = std::find_if(values.begin(), values.end(),
                                 [&](const HiveValue& v) { return EqualFolded(v.name, name); });
    if (it == values.end()) {
        return false;
    }
    values.erase(it);
    return true;
}

namespace {

bool FoldedBefore(const std::unique_ptr<HiveKey>& key, WStringView foldedName) {
    return key->folded < foldedName;
}

}  // namespace

// Takes a name that is already folded, such as FoldName output or KeyPath::folded; an unfolded
// name with lower-case units does not match.
HiveKey* HiveKey::FindSubkey(WStringView foldedName) {
    const auto it = std::lower_bound(subkeys.begin(), subkeys.end(), foldedName, FoldedBefore);
    return it != subkeys.end() && (*it)->folded == foldedName ? it->get() : nullptr;
}

HiveKey& HiveKey::AddSubkey(WStringView name, bool* created) {
    WString foldedName = FoldName(name);
    const auto it = std::lower_bound(subkeys.begin(), subkeys.end(), foldedName, FoldedBefore);
    *created = it == subkeys.end() || (*it)->folded != foldedName;
    if (!*created) {
        return **it;
    }
    auto key = std::make_unique<HiveKey>();
    key->name = WString(name);
    key->folded = std::move(foldedName);
    // The new key goes in at the lower_bound position, so the vector stays sorted by folded name.
    return **subkeys.insert(it, std::move(key));
}

bool HiveKey::RemoveSubkey(WStringView foldedName) {
    const auto it = std::lower_bound(subkeys.begin(), subkeys.end(), foldedName, FoldedBefore);
    if (it == subkeys.end() || (*it)->folded != foldedName) {
        return false;
    }
    subkeys.erase(it);
    return true;
}

}  // namespace plat::reg
