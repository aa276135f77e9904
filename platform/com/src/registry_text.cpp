/*
 * Reads and writes UTF-16 string values in the registry. Each call opens or creates the key, does
 * one query or set, and closes the key again. Reading queries once to learn the size and again to
 * fetch the text, while writing stores the text with its terminator as REG_SZ.
 */
#include "registry_text.h"

#include <vector>

namespace plat::com::detail {

std::optional<WString> ReadDefaultText(HKey root, WStringView path) {
    HKey key;
    if (RegOpenKeyExW(root, path, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    uint32_t type = 0;
    uint32_t size = 0;
    std::optional<WString> text;
    // Only REG_SZ and REG_EXPAND_SZ count as text, and expandable text is returned unexpanded.
    if (RegQueryValueExW(key, u"", &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // The size is in bytes. size / 2 + 1 units leave room for a terminator even when the
        // stored value lacks one; for example, 10 bytes give 6 zeroed units, so 12 bytes are
        // offered.
        std::vector<char16_t> buffer(size / 2 + 1);
        uint32_t bytes = static_cast<uint32_t>(buffer.size() * 2);
        if (RegQueryValueExW(key, u"", &type, buffer.data(), &bytes) == ERROR_SUCCESS) {
            // Stops at the first null, so text after an embedded null is dropped.
            text = WString(buffer.data());  // up to the terminator
        }
    }
    RegCloseKey(key);
    return text;
}

LStatus WriteText(HKey root, WStringView path, WStringView name, WStringView text) {
    HKey key;
    // Creates the key when it is missing, or opens it when it exists.
    LStatus status = RegCreateKeyExW(root, path, KEY_WRITE, &key);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    const WString terminated(text);
    status = RegSetValueExW(key, name, REG_SZ, terminated.c_str(),
                            static_cast<uint32_t>((terminated.size() + 1) * 2));
    RegCloseKey(key);
    return status;
}

}  // namespace plat::com::detail
