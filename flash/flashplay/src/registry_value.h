// Access to values under one registry path: the base path (always ending
// with a backslash) below a root key, followed by each call's sub-key.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry.h"

// One value: text or raw bytes in a fixed data area, with its kind.
struct RegistryValueData {
    enum Kind : int32_t {
        kText = 0,       // read: REG_SZ or REG_EXPAND_SZ; written as REG_EXPAND_SZ
        kDword = 1,      // REG_DWORD, the first four bytes of the area
        kBinary = 2,     // REG_BINARY, `length` bytes
        kPlainText = 3,  // never read; written as REG_SZ
    };
    static constexpr uint32_t kAreaSize = 1032;
    static constexpr uint32_t kMaxRead = 1030;

    char data[kAreaSize] = {};
    uint32_t length = 0;  // bytes, for raw data
    int32_t kind = kText;
};

class CRegistryValue {
public:
    // A null base path is "Software\AppConfig".
    CRegistryValue(const char* basePath, plat::HKey rootKey);

    // Reads a value (the empty name: the key's default value) of at most
    // kMaxRead bytes; false unless it is text, a REG_DWORD or REG_BINARY.
    bool Read(const char* subKey, const char* valueName, RegistryValueData* out) const;
    // Creates the key when missing and sets the value by its kind. Text must
    // end inside the data area; it is written with its terminating zero.
    bool Write(const char* subKey, const char* valueName, const RegistryValueData& value) const;
    // Deletes the key; false for a null sub-key.
    bool Delete(const char* subKey) const;

private:
    std::string FullKey(const char* subKey) const;

    std::string m_basePath;
    plat::HKey m_rootKey;
};
