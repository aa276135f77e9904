// Sets, for a test, the default value of a key under HKEY_CLASSES_ROOT, by
// which the player package's libraries are found: none, a text of either
// kind, or a number.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"

enum class Value { None, Sz, ExpandSz, Dword };

inline void SetClassKeyValue(const std::u16string& classKey, Value kind,
                             const std::u16string& text = {}) {
    plat::RegDeleteTreeW(plat::HKEY_CLASSES_ROOT, classKey);
    if (kind == Value::None) {
        return;
    }
    plat::HKey key;
    ASSERT_EQ(plat::RegCreateKeyExW(plat::HKEY_CLASSES_ROOT, classKey, plat::KEY_ALL_ACCESS, &key),
              plat::ERROR_SUCCESS);
    if (kind == Value::Dword) {
        const uint32_t number = 1;
        plat::RegSetValueExW(key, u"", plat::REG_DWORD, &number, sizeof number);
    } else {
        plat::RegSetValueExW(key, u"", kind == Value::Sz ? plat::REG_SZ : plat::REG_EXPAND_SZ,
                             text.c_str(), static_cast<uint32_t>((text.size() + 1) * 2));
    }
    plat::RegCloseKey(key);
}
