// Bootguard.exe end to end: the Run value of the old host executable is moved
// to the new one, and nothing else is touched.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "helper_app.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace {

using namespace helpers;

// Narrow form of the Run key, used with the A calls to set up and read the value that the migrator
// reaches through the wide calls.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Raises only a to z, so a path built from it differs from the real one in ASCII case alone, and
// the folder's non-ASCII characters stay as they are.
std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

class BootguardTest : public HelperApp {
protected:
    // Sets the Run value (nullopt: no value; "no key": no Run key at all),
    // runs the migrator twice and returns the value after each run.
    std::pair<std::optional<StoredValue>, std::optional<StoredValue>> RunTwice(
        const std::optional<std::string>& before, bool withKey = true) {
        // Deleting the whole tree first gives each case a fresh start: no value is left by the
        // previous case, and there is no key at all when withKey is false.
        plat::RegDeleteTreeA(plat::HKEY_LOCAL_MACHINE, kRunKey);
        if (withKey) {
            plat::HKey key;
            EXPECT_EQ(plat::RegCreateKeyExA(plat::HKEY_LOCAL_MACHINE, kRunKey, plat::KEY_ALL_ACCESS,
                                            &key),
                      plat::ERROR_SUCCESS);
            plat::RegCloseKey(key);
        }
        if (before) {
            WriteValue(plat::HKEY_LOCAL_MACHINE, kRunKey, "Vextora", plat::REG_SZ, *before);
        }
        EXPECT_EQ(Run("Bootguard.exe"), std::optional<int>(0));
        const auto first = ReadValue(plat::HKEY_LOCAL_MACHINE, kRunKey, "Vextora");
        // The second run checks that migration is idempotent: a migrated or untouched value must
        // come out of it the same.
        EXPECT_EQ(Run("Bootguard.exe"), std::optional<int>(0));
        return {first, ReadValue(plat::HKEY_LOCAL_MACHINE, kRunKey, "Vextora")};
    }
};

TEST_F(BootguardTest, OnlyTheWholeOldPathInAnyCaseIsReplaced) {
    MakeApp("Vextora电视");
    const std::string oldPath = Local(AppFile("Vextora.exe"));
    const std::string newPath = Local(AppFile("VextoraTV.exe"));
    const StoredValue migrated{plat::REG_SZ, newPath};  // without a terminator
    struct Case {
        const char* name;
        std::optional<std::string> before;
        std::optional<StoredValue> after;
    };
    // Only a value equal to the old path as a whole is rewritten, after ASCII letters are lowered
    // and one stored terminator is dropped. Quotes, arguments or another folder make the value
    // differ, so those values come back unchanged, and an already new path stays new.
    const Case cases[] = {
        {"exact", oldPath, migrated},
        {"other case", Local(UpperAscii(AppFile("Vextora.exe"))), migrated},
        {"stored terminated", oldPath + '\0', migrated},
        {"quoted", "\"" + oldPath + "\"", StoredValue{plat::REG_SZ, "\"" + oldPath + "\""}},
        {"arguments", oldPath + " -tray", StoredValue{plat::REG_SZ, oldPath + " -tray"}},
        {"already new", newPath, migrated},
        {"another folder", Local("C:\\Vextora\\Vextora.exe"),
         StoredValue{plat::REG_SZ, "C:\\Vextora\\Vextora.exe"}},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [first, second] = RunTwice(c.before);
        EXPECT_EQ(first, c.after);
        EXPECT_EQ(second, c.after);  // a second run changes nothing
    }
    // No Run key: nothing is made.
    RunTwice(std::nullopt, false);
    // With no Run key the migrator's open fails and it returns, so the key must still be absent
    // after both runs.
    plat::HKey key;
    EXPECT_EQ(plat::RegOpenKeyExA(plat::HKEY_LOCAL_MACHINE, kRunKey, plat::KEY_READ, &key),
              plat::ERROR_FILE_NOT_FOUND);
}

TEST_F(BootguardTest, AnOldPathTooLongForItsBufferIsLeftAlone) {
    // A folder deep enough that the old path, without terminator, fills the
    // migrator's 1024-byte buffer.
    const size_t rootLength = plat::ToWindowsPathUtf8(root_.string()).size();
    std::string folder = "deep";
    // Each step adds 121 characters until root plus folder reach 1040, so the old path with its
    // file name is at least 1024 characters, as checked just below.
    while (rootLength + folder.size() < 1040) {
        folder += "/" + std::string(120, 'd');
    }
    MakeApp(folder);
    const std::string oldPath = Local(AppFile("Vextora.exe"));
    ASSERT_GE(oldPath.size(), 1024u);
    // With its terminator the value exceeds the 1024 units the migrator reads, so the query does
    // not succeed and the value must stay as written.
    const auto [first, second] = RunTwice(oldPath);
    EXPECT_EQ(first, (StoredValue{plat::REG_SZ, oldPath}));
}

TEST_F(BootguardTest, AnApplicationFolderOutsideTheAnsiCodePageIsComparedAndWrittenWhole) {
    MakeApp();
    for (const FolderRow& row : kFolderRows) {
        SCOPED_TRACE(row.name);
        RenameApp(row.folder);
        plat::RegDeleteTreeA(plat::HKEY_LOCAL_MACHINE, kRunKey);
        // Written with the wide call from UTF-8, so a folder outside the ANSI code page is stored
        // whole and not converted through that code page.
        WriteTextW(plat::HKEY_LOCAL_MACHINE, kRunKey, "Vextora", plat::REG_SZ,
                   plat::Utf8ToUtf16(AppFile("Vextora.exe")));
        ASSERT_EQ(Run("Bootguard.exe"), std::optional<int>(0));
        EXPECT_EQ(ReadTextW(plat::HKEY_LOCAL_MACHINE, kRunKey, "Vextora"),
                  (StoredText{plat::REG_SZ, plat::Utf8ToUtf16(AppFile("VextoraTV.exe"))}));
    }
}

}  // namespace
