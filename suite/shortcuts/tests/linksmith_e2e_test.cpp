// Linksmith.exe end to end: existing shortcuts in the four places are pointed
// at the application folder's VextoraTV.exe; nothing else is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>

#include "helper_app.h"
#include "platform/codepage.h"
#include "platform/com/apartment.h"
#include "platform/com/shell_link.h"
#include "platform/paths.h"

namespace {

using namespace helpers;

// Same keys the program reads; they differ only in the case of "SOFTWARE".
constexpr const char* kMachineFolders =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kUserFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// Target written into seeded shortcuts; a shortcut still holding it was not rewritten.
constexpr const char* kOldTarget = "C:\\Old\\Vextora.exe";

// One of the four places the program serves, paired with the folder below root_ that its registry
// value is made to name.
struct Place {
    plat::HKey root;
    const char* key;
    const char* value;
    const char* folder;    // below the test's root
    const char* shortcut;  // below that folder
};
// Same order as the program's own table, so Common Desktop comes before Programs and Desktop.
const std::array<Place, 4> kPlaces = {{
    {plat::HKEY_LOCAL_MACHINE, kMachineFolders, "Common Programs", "common-programs",
     "Vextora媒体中心/Vextora.lnk"},
    {plat::HKEY_LOCAL_MACHINE, kMachineFolders, "Common Desktop", "common-desktop", "Vextora.lnk"},
    {plat::HKEY_CURRENT_USER, kUserFolders, "Programs", "programs", "Vextora媒体中心/Vextora.lnk"},
    {plat::HKEY_CURRENT_USER, kUserFolders, "Desktop", "desktop", "Vextora.lnk"},
}};

// Link fields converted to UTF-8 so they compare directly with AppFile and AppFolder.
struct LinkTexts {
    std::string path;
    std::string workingDirectory;
    std::string description;
};

class LinksmithTest : public HelperApp {
protected:
    void SetUp() override {
        HelperApp::SetUp();
        // Every case reads or writes shell links, which need COM on this thread.
        ASSERT_EQ(plat::com::CoInitialize(), plat::S_OK);
    }
    void TearDown() override { plat::com::CoUninitialize(); }

    fs::path Folder(const Place& place) const { return root_ / place.folder; }
    fs::path Shortcut(const Place& place) const {
        // u8path keeps the Chinese folder name of the Start-menu shortcut intact.
        return Folder(place) / fs::u8path(place.shortcut);
    }

    // The registry value naming the place's folder (Windows form, local
    // charset, stored with its terminator as the shell does), or none.
    void SetFolderValue(const Place& place, bool present) {
        if (present) {
            // Stored through the narrow call in the local charset with a trailing zero, so the
            // program's wide read has to see it converted.
            WriteValue(place.root, place.key, place.value, plat::REG_SZ,
                       Local(plat::ToWindowsPathUtf8(Folder(place).string())) + '\0');
            return;
        }
        plat::HKey key;
        // An absent value is deleted; a missing key needs nothing, since the value cannot be read
        // then either.
        if (plat::RegOpenKeyExA(place.root, place.key, plat::KEY_ALL_ACCESS, &key) ==
            plat::ERROR_SUCCESS) {
            plat::RegDeleteValueA(key, place.value);
            plat::RegCloseKey(key);
        }
    }

    static void WriteLink(const fs::path& file, const std::string& target) {
        // Parent folders such as Vextora媒体中心 are made first so Save has a folder to write into.
        fs::create_directories(file.parent_path());
        std::unique_ptr<plat::ShellLink> link;
        ASSERT_EQ(plat::CreateShellLink(&link), plat::S_OK);
        ASSERT_EQ(link->SetPathW(plat::Utf8ToUtf16(target)), plat::S_OK);
        // Only the target is set, so a rewritten shortcut is recognised by its path alone.
        ASSERT_EQ(link->Save(plat::Utf8ToUtf16(file.string()), true), plat::S_OK);
    }

    static std::optional<LinkTexts> ReadLink(const fs::path& file) {
        std::unique_ptr<plat::ShellLink> link;
        // Load is skipped when creation failed; a missing or unreadable file gives nullopt.
        if (plat::CreateShellLink(&link) != plat::S_OK ||
            link->Load(plat::Utf8ToUtf16(file.string())) != plat::S_OK) {
            return std::nullopt;
        }
        return LinkTexts{plat::Utf16ToUtf8(link->path()),
                         plat::Utf16ToUtf8(link->workingDirectory()),
                         plat::Utf16ToUtf8(link->description())};
    }
};

TEST_F(LinksmithTest, RewritesOnlyExistingShortcutsOfPlacesTheRegistryNames) {
    // A non-ASCII application folder checks that the target path is carried through correctly.
    MakeApp("Vextora电视");
    struct Setting {
        bool value;
        bool link;
    };
    // One row per run: for each of the four places, whether the registry
    // names its folder and whether a shortcut lies there.
    const std::array<Setting, 4> rows[] = {
        {{{true, true}, {false, true}, {true, false}, {true, true}}},
        {{{false, false}, {true, true}, {true, true}, {false, true}}},
        {{{true, false}, {true, false}, {true, false}, {true, false}}},
    };
    // Rows run one after another on the same registry and folders, so each place is rebuilt from
    // empty first.
    for (const auto& row : rows) {
        for (size_t i = 0; i < kPlaces.size(); ++i) {
            SCOPED_TRACE(kPlaces[i].value);
            // Removing the folder drops any shortcut left by the previous row.
            fs::remove_all(Folder(kPlaces[i]));
            fs::create_directories(Folder(kPlaces[i]));
            SetFolderValue(kPlaces[i], row[i].value);
            if (row[i].link) {
                WriteLink(Shortcut(kPlaces[i]), kOldTarget);
            }
        }
        ASSERT_EQ(Run("Linksmith.exe"), std::optional<int>(0));
        for (size_t i = 0; i < kPlaces.size(); ++i) {
            SCOPED_TRACE(kPlaces[i].value);
            const std::optional<LinkTexts> link = ReadLink(Shortcut(kPlaces[i]));
            if (!row[i].link) {
                // The program only rewrites; a place without a shortcut stays empty even when the
                // registry names it.
                EXPECT_FALSE(fs::exists(Shortcut(kPlaces[i])));  // never created
                continue;
            }
            ASSERT_TRUE(link);
            if (row[i].value) {
                // Target, working folder and description all follow the application folder.
                EXPECT_EQ(link->path, AppFile("VextoraTV.exe"));
                EXPECT_EQ(link->workingDirectory, AppFolder());
                EXPECT_EQ(link->description, AppFolder());
            } else {
                // With no registry value the folder cannot be found, so the old target stays.
                EXPECT_EQ(link->path, kOldTarget);
            }
        }
    }
}

TEST_F(LinksmithTest, AShortcutPathTooLongIsSkippedNeverCut) {
    MakeApp();
    const Place& desktop = kPlaces[3];
    // Length of the desktop folder in Windows form, the part the long name is added to.
    const size_t rootLength = plat::ToWindowsPathUtf8(Folder(desktop).string()).size();
    // The separators and names around the filler: "\x\" (3) and "\Vextora.lnk" (12), 15 in all.
    const size_t around = std::string("\\x\\").size() + std::string("\\Vextora.lnk").size();
    // Shortcut paths of 259 UTF-16 units (they fit with their terminator) and
    // of 260 (one too many).
    for (const size_t length : {259u, 260u}) {
        SCOPED_TRACE(length);
        // The filler takes the rest: with a 40-character root, length 259 gives 259 - 40 - 15 =
        // 204 x's.
        const fs::path folder =
            Folder(desktop) / "x" / std::string(length - rootLength - around, 'x');
        const std::string windowsFolder = plat::ToWindowsPathUtf8(folder.string());
        // Checks the arithmetic; UTF-8 bytes equal the UTF-16 units the program counts while the
        // root is ASCII.
        ASSERT_EQ(windowsFolder.size() + std::string("\\Vextora.lnk").size(), length);
        WriteValue(desktop.root, desktop.key, desktop.value, plat::REG_SZ, windowsFolder + '\0');
        WriteLink(folder / "Vextora.lnk", kOldTarget);
        // What the path cut to 259 units would name.
        WriteLink(folder / "Vextora.ln", kOldTarget);

        ASSERT_EQ(Run("Linksmith.exe"), std::optional<int>(0));
        // At 259 units the shortcut fits and is rewritten; at 260 it is skipped.
        EXPECT_EQ(ReadLink(folder / "Vextora.lnk").value_or(LinkTexts{}).path,
                  length == 259 ? AppFile("VextoraTV.exe") : kOldTarget);
        // The shorter name must stay untouched in both rounds.
        EXPECT_EQ(ReadLink(folder / "Vextora.ln").value_or(LinkTexts{}).path, kOldTarget);
    }
}

TEST_F(LinksmithTest, OnlyATextShellFoldersValueNamesAFolder) {
    MakeApp();
    const Place& desktop = kPlaces[3];
    // The folder in the local charset, as the narrow write stores it.
    const std::string folder = Local(plat::ToWindowsPathUtf8(Folder(desktop).string()));
    struct Case {
        const char* name;
        uint32_t type;
        std::string bytes;
        bool rewritten;
    };
    // Text types are used whether or not a terminator is stored; other types are refused even when
    // their bytes spell the folder. The 2048 bytes fill the program's 1024-unit buffer exactly.
    const Case cases[] = {
        {"text", plat::REG_SZ, folder + '\0', true},
        {"expandable text without terminator", plat::REG_EXPAND_SZ, folder, true},
        {"binary", plat::REG_BINARY, folder + '\0', false},
        {"binary without terminator", plat::REG_BINARY, folder, false},
        {"binary filling the buffer", plat::REG_BINARY, std::string(2048, 'x'), false},
        {"number", plat::REG_DWORD, std::string("\x01\0\0\0", 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same value, and the shortcut is reset to the old target before
        // every run.
        WriteValue(desktop.root, desktop.key, desktop.value, c.type, c.bytes);
        WriteLink(Shortcut(desktop), kOldTarget);
        ASSERT_EQ(Run("Linksmith.exe"), std::optional<int>(0));
        EXPECT_EQ(ReadLink(Shortcut(desktop)).value_or(LinkTexts{}).path,
                  c.rewritten ? AppFile("VextoraTV.exe") : kOldTarget);
    }
}

TEST_F(LinksmithTest, FoldersOutsideTheAnsiCodePageReachTheShortcutWhole) {
    MakeApp();
    const Place& desktop = kPlaces[3];
    // Each row renames the application folder, so AppFile and AppFolder change from one row to the
    // next.
    for (const FolderRow& row : kFolderRows) {
        SCOPED_TRACE(row.name);
        // Moves from the previous row's folder, so rows chain; names with a "/" also get a parent
        // folder.
        RenameApp(row.folder);
        // The shortcut's folder has the same name, written through the wide call.
        const fs::path folder = root_ / "desktops" / fs::u8path(row.folder);
        fs::create_directories(folder);
        // Written through the wide call so a name outside code page 936 reaches the registry
        // whole, with a trailing zero as the shell stores it.
        WriteTextW(desktop.root, desktop.key, desktop.value, plat::REG_SZ,
                   plat::Utf8ToUtf16(plat::ToWindowsPathUtf8(folder.string())) + u'\0');
        WriteLink(folder / "Vextora.lnk", kOldTarget);
        ASSERT_EQ(Run("Linksmith.exe"), std::optional<int>(0));

        std::unique_ptr<plat::ShellLink> link;
        ASSERT_EQ(plat::CreateShellLink(&link), plat::S_OK);
        ASSERT_EQ(link->Load(plat::Utf8ToUtf16((folder / "Vextora.lnk").string())), plat::S_OK);
        // Compared as UTF-16, so a lossy trip through the ANSI code page would show here.
        EXPECT_EQ(link->path(), plat::Utf8ToUtf16(AppFile("VextoraTV.exe")));
        EXPECT_EQ(link->workingDirectory(), plat::Utf8ToUtf16(AppFolder()));
        EXPECT_EQ(link->description(), plat::Utf8ToUtf16(AppFolder()));
    }
}

// As root on folders other users may write: a shortcut that is another
// user's link to a file of root's is skipped and that file left whole, while
// the places after it are still served; root's own link is followed and
// stays a link.
TEST_F(LinksmithTest, AnotherUsersLinkIsSkippedAndRootsOwnIsFollowed) {
    // Changing a link's owner with lchown needs root.
    if (geteuid() != 0) {
        GTEST_SKIP() << "links of a second user are made by root only";
    }
    // The user id given to the planted link.
    constexpr uid_t kOtherUser = 65534;
    MakeApp();
    for (const Place& place : kPlaces) {
        fs::remove_all(Folder(place));
        fs::create_directories(Shortcut(place).parent_path());
        // All four places are named in the registry, but only three get an entry below.
        SetFolderValue(place, true);
    }
    const fs::path rootsFile = root_ / "roots-file.txt";
    // Its content is checked after the run to show nothing was written through the planted link.
    std::ofstream(rootsFile) << "root's";
    const fs::path planted = Shortcut(kPlaces[1]);  // Common Desktop, before the others
    // Common Desktop's shortcut becomes a symlink to root's file, then handed to the other user.
    ASSERT_EQ(symlink(rootsFile.c_str(), planted.c_str()), 0);
    ASSERT_EQ(lchown(planted.c_str(), kOtherUser, kOtherUser), 0);
    const fs::path real = root_ / "elsewhere" / "Vextora.lnk";
    WriteLink(real, kOldTarget);
    const fs::path own = Shortcut(kPlaces[3]);  // Desktop
    // Desktop's shortcut is a root-owned symlink to a real shortcut elsewhere.
    ASSERT_EQ(symlink(real.c_str(), own.c_str()), 0);
    WriteLink(Shortcut(kPlaces[2]), kOldTarget);  // Programs: a plain shortcut

    ASSERT_EQ(Run("Linksmith.exe"), std::optional<int>(0));
    std::ifstream in(rootsFile);
    // The file behind the other user's link is unchanged.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "root's");
    struct stat st {};
    ASSERT_EQ(lstat(planted.c_str(), &st), 0);
    // Still a link with its owner kept, so it was not replaced by a fresh shortcut.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(st.st_uid, kOtherUser);
    // Root's link was followed: the shortcut it points to now targets VextoraTV.exe.
    EXPECT_EQ(ReadLink(real).value_or(LinkTexts{}).path, AppFile("VextoraTV.exe"));
    // The Desktop entry itself is still a symlink, not a regular file.
    EXPECT_TRUE(fs::is_symlink(own));
    // Programs comes after Common Desktop, so its rewrite shows the skip did not stop the run.
    EXPECT_EQ(ReadLink(Shortcut(kPlaces[2])).value_or(LinkTexts{}).path, AppFile("VextoraTV.exe"));
}

}  // namespace
