// Glintcast's registry tools: the value kinds and its own registration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "registration.h"
#include "registry_value.h"

namespace {

using namespace plat;

// The raw value as stored: type and exact bytes (narrow).
std::pair<uint32_t, std::string> Stored(HKey root, const char* key, const char* name) {
    // Opens the key read-only and returns the value's type and its bytes exactly as stored,
    // terminator included. A missing key or value gives type 0 with a marker text, so the two
    // failures can be told apart.
    HKey handle;
    if (RegOpenKeyExA(root, key, KEY_READ, &handle) != ERROR_SUCCESS) {
        return {0, "<no key>"};
    }
    uint32_t type = 0;
    char data[2048];
    uint32_t size = sizeof(data);
    const LStatus status = RegQueryValueExA(handle, name, &type, data, &size);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS ? std::make_pair(type, std::string(data, size))
                                   : std::make_pair(0u, std::string("<no value>"));
}

TEST(RegistryValue, KindsAreWrittenAndReadWithTheirTypes) {
    const CRegistryValue registry("Software\\Glint", HKEY_CURRENT_USER);
    struct Case {
        const char* name;
        int32_t kind;
        std::string data;
        uint32_t length;
        uint32_t storedType;
        std::string stored;
        int32_t readKind;
    };
    // kText is stored as REG_EXPAND_SZ and kPlainText as REG_SZ, and both read back as kText. A
    // length is given only for the binary case, whose three bytes include a NUL.
    const Case cases[] = {
        {"text", RegistryValueData::kText, "abc", 0, REG_EXPAND_SZ, std::string("abc\0", 4),
         RegistryValueData::kText},
        {"plain", RegistryValueData::kPlainText, "abc", 0, REG_SZ, std::string("abc\0", 4),
         RegistryValueData::kText},
        {"dword", RegistryValueData::kDword, "\x01\x02\x03\x04", 0, REG_DWORD, "\x01\x02\x03\x04",
         RegistryValueData::kDword},
        {"binary", RegistryValueData::kBinary, std::string("\0\1\2", 3), 3, REG_BINARY,
         std::string("\0\1\2", 3), RegistryValueData::kBinary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryValueData value;
        std::memcpy(value.data, c.data.data(), c.data.size());
        value.length = c.length;
        value.kind = c.kind;
        ASSERT_TRUE(registry.Write("Kinds", c.name, value));
        EXPECT_EQ(Stored(HKEY_CURRENT_USER, "Software\\Glint\\Kinds", c.name),
                  std::make_pair(c.storedType, c.stored));
        RegistryValueData read;
        ASSERT_TRUE(registry.Read("Kinds", c.name, &read));
        EXPECT_EQ(read.kind, c.readKind);
        // Only the case's own bytes are compared, so anything after them in the data area is not
        // checked.
        EXPECT_EQ(std::memcmp(read.data, c.data.data(), c.data.size()), 0);
    }
    // A multi-string is none of the kinds; text without a terminator in the
    // area is not written.
    HKey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Glint\\Kinds", KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // "a\0b\0" plus the literal's final NUL gives 5 bytes, a complete multi-string that Read must
    // refuse.
    ASSERT_EQ(RegSetValueExA(key, "multi", REG_MULTI_SZ, "a\0b\0", 5), ERROR_SUCCESS);
    RegCloseKey(key);
    RegistryValueData read;
    EXPECT_FALSE(registry.Read("Kinds", "multi", &read));
    RegistryValueData unterminated;
    // The whole data area is filled with 'x', so it holds no NUL terminator and Write must refuse
    // it.
    std::memset(unterminated.data, 'x', sizeof(unterminated.data));
    EXPECT_FALSE(registry.Write("Kinds", "long", unterminated));
    EXPECT_TRUE(registry.Delete("Kinds"));
    // Deleting with a null key name fails rather than touching the root key.
    EXPECT_FALSE(registry.Delete(nullptr));
}

// A path of exactly kMaxLibraryPath characters is stored with its NUL as REG_EXPAND_SZ under
// Glintreg, value playflash. One character more still returns 0 but writes nothing, and
// unregistering with no key also returns 0.
TEST(Registration, WritesThePathAsExpandableTextAndNeverACutOne) {
    const std::string path(kMaxLibraryPath, 'p');
    EXPECT_EQ(RegisterGlintcast(path), 0);
    EXPECT_EQ(Stored(HKEY_CLASSES_ROOT, "Glintreg", "playflash"),
              std::make_pair(REG_EXPAND_SZ, path + '\0'));
    EXPECT_EQ(UnregisterGlintcast(), 0);
    EXPECT_EQ(Stored(HKEY_CLASSES_ROOT, "Glintreg", "playflash").second, "<no key>");

    EXPECT_EQ(RegisterGlintcast(path + "p"), 0);
    EXPECT_EQ(Stored(HKEY_CLASSES_ROOT, "Glintreg", "playflash").second, "<no key>");
    EXPECT_EQ(UnregisterGlintcast(), 0);  // nothing to delete is no error
}

}  // namespace
