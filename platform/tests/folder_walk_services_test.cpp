// What a folder walk asks of the layer: entries in name order with hidden
// and system marks, paths named in another case resolved (every letter),
// letter case itself, and TMP/TEMP as a Windows program sees them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/text_case.h"
#include "saved_environment.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder under VXT_ROOT. create_directories does not fail if the folder
// already exists.
fs::path MakeRoot(const char* name) {
    const fs::path root = fs::path(std::getenv("VXT_ROOT")) / name;
    fs::create_directories(root);
    return root;
}

// Names come in case-blind order, and "B.avi" precedes "b.avi" when names differ only in case. A
// name starting with a dot is hidden. A folder with a proc file system mounted on it gets the
// system mark as well as the directory mark.
TEST(FolderSearch, NameOrderIgnoringCaseWithHiddenAndSystemEntries) {
    const fs::path root = MakeRoot("walk");
    for (const char* name : {"b.avi", "A.txt", "c", ".dot", "B.avi", "proc"}) {
        if (std::string(name) == "c" || std::string(name) == "proc") {
            fs::create_directories(root / name);
        } else {
            std::ofstream(root / name) << "x";
        }
    }
    // "proc" is where a kernel file system is mounted.
    const fs::path mounts = root.parent_path() / "mountinfo";
    // Two mountinfo lines: ext4 at the root, and a proc mount at root/proc.
    std::ofstream(mounts) << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:5 / "
                          << (root / "proc").string() << " rw - proc proc rw\n";
    plat::SetDriveQuerySources({mounts.string(), "/nonexistent"});
    // Both detail levels give the same names and marks. Only Full fills sizes: the 1 byte "x" of
    // A.txt, against 0 under Kinds.
    for (auto detail : {plat::fs::FindDetail::Full, plat::fs::FindDetail::Kinds}) {
        const auto found = plat::fs::FindFilesW(plat::Utf8ToUtf16(root.string()) + u"/*.*", detail);
        ASSERT_TRUE(found.has_value());
        std::vector<std::string> names;
        for (const auto& entry : *found) {
            names.push_back(plat::Utf16ToUtf8(entry.name));
        }
        EXPECT_EQ(names,
                  (std::vector<std::string>{".dot", "A.txt", "B.avi", "b.avi", "c", "proc"}));
        EXPECT_EQ((*found)[0].attributes & plat::fs::kAttributeHidden, plat::fs::kAttributeHidden);
        EXPECT_EQ((*found)[1].attributes & plat::fs::kAttributeHidden, 0u);
        EXPECT_EQ((*found)[4].attributes, plat::fs::kAttributeDirectory);
        EXPECT_EQ((*found)[5].attributes,
                  plat::fs::kAttributeDirectory | plat::fs::kAttributeSystem);
        EXPECT_EQ((*found)[1].size, detail == plat::fs::FindDetail::Full ? 1u : 0u);
    }
    // Clearing the sources keeps this fake mount table from reaching other tests.
    plat::SetDriveQuerySources({});
}

// A lowercased path reaches mixed-case entries, and where two names differ only in case the exact
// spelling wins: "file.avi" gives its 2 bytes, "File.AVI" its 4. The run is done with the cache
// off, then twice with it on.
TEST(FolderSearch, PathsNamedInLowerCaseReachMixedCaseEntries) {
    const fs::path root = MakeRoot("Mixed");
    fs::create_directories(root / "Ärger" / "Sub");
    std::ofstream(root / "Ärger" / "Sub" / "File.AVI") << "1234";
    std::ofstream(root / "Ärger" / "Sub" / "file.avi") << "12";  // the exact spelling wins
    for (bool cache : {false, true, true}) {
        plat::SetFolderSpellingCache(cache);
        std::string lower = plat::LowerCaseUtf8(root.string()) + "/ärger/sub/";
        const auto mixed = plat::fs::Stat(plat::WStringView(plat::Utf8ToUtf16(lower + "File.AVI")));
        ASSERT_TRUE(mixed.has_value()) << cache;
        EXPECT_EQ(mixed->size, 4u);
        const auto exact = plat::fs::Stat(plat::WStringView(plat::Utf8ToUtf16(lower + "file.avi")));
        ASSERT_TRUE(exact.has_value());
        EXPECT_EQ(exact->size, 2u);
    }
    // A renamed folder is found again, not taken from what was remembered.
    fs::rename(root / "Ärger", root / "ÄRGER2");
    // After the rename, the new lowercase path "ärger2" resolves, while the old "ärger" path no
    // longer does, even with the cache on.
    const std::string moved = plat::LowerCaseUtf8(root.string()) + "/ärger2/sub/File.AVI";
    EXPECT_TRUE(plat::fs::Stat(plat::WStringView(plat::Utf8ToUtf16(moved))).has_value());
    EXPECT_FALSE(plat::fs::Stat(plat::WStringView(plat::Utf8ToUtf16(
                                    plat::LowerCaseUtf8(root.string()) + "/ärger/sub/File.AVI")))
                     .has_value());
}

// Umlauts, Greek and Cyrillic letters change case. Chinese and a surrogate pair stay as they are.
// LowerCaseUtf8 keeps "ß" unchanged.
TEST(TextCase, EveryLetterWhateverTheLocale) {
    plat::WString text = u"ÄÖÜ ΣΑΣ Ж ABC 中文 \xD83D\xDE00";
    plat::MakeLowerCase(text);
    EXPECT_EQ(text, u"äöü σασ ж abc 中文 \xD83D\xDE00");
    plat::MakeUpperCase(text);
    EXPECT_EQ(text, u"ÄÖÜ ΣΑΣ Ж ABC 中文 \xD83D\xDE00");
    EXPECT_EQ(plat::LowerCaseUtf8("Straße/ÄRGER/x"), "straße/ärger/x");
}

// A TMP set to a POSIX path reads back as a Z: path with backslashes: "/var/tmp/x" becomes
// "Z:\\var\\tmp\\x". With TEMP unset, TEMP reads as GetTempPathW without its last character. A
// variable set nowhere gives no value.
TEST(Environment, TempVariablesInWindowsForm) {
    const vxt_test::SavedEnvironment saved{"TMP", "TEMP"};
    setenv("TMP", "/var/tmp/x", 1);
    EXPECT_EQ(plat::GetEnvironmentVariableW(u"TMP"), plat::WString(u"Z:\\var\\tmp\\x"));
    unsetenv("TEMP");
    plat::WString temp = plat::GetTempPathW();
    temp.pop_back();
    EXPECT_EQ(plat::GetEnvironmentVariableW(u"TEMP"), temp);
    EXPECT_FALSE(plat::GetEnvironmentVariableW(u"VXT_NOT_SET_ANYWHERE").has_value());
}

}  // namespace
