/*
 * Each key path is the base path plus the call's sub-key, and each call opens its own registry
 * handle and closes it before returning. Read fills a RegistryValueData and sets its kind from the
 * stored type. Write checks the data before it creates or opens the key. Delete removes one key.
 */
#include "registry_value.h"

#include <cstring>

namespace {

// Null sub-keys and value names act as the empty string.
const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

CRegistryValue::CRegistryValue(const char* basePath, plat::HKey rootKey)
    : m_basePath(basePath != nullptr ? basePath : "Software\\AppConfig"), m_rootKey(rootKey) {
    // Keeps exactly one separator before the sub-key: "Glintreg" becomes "Glintreg\", and an empty
    // base becomes "\".
    if (m_basePath.empty() || m_basePath.back() != '\\') {
        m_basePath += '\\';
    }
}

std::string CRegistryValue::FullKey(const char* subKey) const {
    return m_basePath + OrEmpty(subKey);
}

bool CRegistryValue::Read(const char* subKey, const char* valueName, RegistryValueData* out) const {
    if (out == nullptr) {
        return false;
    }
    plat::HKey key;
    if (plat::RegOpenKeyExA(m_rootKey, FullKey(subKey), plat::KEY_READ, &key) !=
        plat::ERROR_SUCCESS) {
        return false;
    }
    uint32_t type = 0;
    // kMaxRead leaves two bytes of the area free, so the terminator written for text stays inside
    // it even after a full 1030-byte read.
    uint32_t size = RegistryValueData::kMaxRead;
    const bool read = plat::RegQueryValueExA(key, OrEmpty(valueName), &type, out->data, &size) ==
                      plat::ERROR_SUCCESS;
    plat::RegCloseKey(key);
    if (!read) {
        return false;
    }
    switch (type) {
        case plat::REG_SZ:
        case plat::REG_EXPAND_SZ:
            // Stored text may lack its terminator, so one is written at size. Example: the 5 bytes
            // "abcd" plus its zero get another zero at index 5.
            out->data[size] = '\0';
            out->kind = RegistryValueData::kText;
            return true;
        case plat::REG_DWORD:
            // The value stays in the first four bytes of data; length is not set.
            out->kind = RegistryValueData::kDword;
            return true;
        case plat::REG_BINARY:
            out->length = size;
            out->kind = RegistryValueData::kBinary;
            return true;
        // Other types give false, though data may already hold the bytes read.
        default:
            return false;
    }
}

bool CRegistryValue::Write(const char* subKey, const char* valueName,
                           const RegistryValueData& value) const {
    // Bounded by the area, so a length of 1032 means no zero was found.
    const size_t textLength = strnlen(value.data, RegistryValueData::kAreaSize);
    uint32_t type = 0;
    uint32_t size = 0;
    switch (value.kind) {
        case RegistryValueData::kText:
        case RegistryValueData::kPlainText:
            if (textLength == RegistryValueData::kAreaSize) {
                return false;  // no terminator inside the area
            }
            type = value.kind == RegistryValueData::kText ? plat::REG_EXPAND_SZ : plat::REG_SZ;
            // The size includes the terminator: "abc" writes 4 bytes.
            size = static_cast<uint32_t>(textLength + 1);
            break;
        case RegistryValueData::kDword:
            type = plat::REG_DWORD;
            size = 4;
            break;
        case RegistryValueData::kBinary:
            if (value.length > RegistryValueData::kAreaSize) {
                return false;
            }
            type = plat::REG_BINARY;
            size = value.length;
            break;
        default:
            return false;
    }
    plat::HKey key;
    if (plat::RegCreateKeyExA(m_rootKey, FullKey(subKey), plat::KEY_ALL_ACCESS, &key) !=
        plat::ERROR_SUCCESS) {
        return false;
    }
    const bool written = plat::RegSetValueExA(key, OrEmpty(valueName), type, value.data, size) ==
                         plat::ERROR_SUCCESS;
    plat::RegCloseKey(key);
    return written;
}

bool CRegistryValue::Delete(const char* subKey) const {
    return subKey != nullptr &&
           plat::RegDeleteKeyA(m_rootKey, FullKey(subKey)) == plat::ERROR_SUCCESS;
}
