// "-version" of the three helper programs: the box names the program and its
// version under the caption "Info", and the program still does its work
// once the box is answered.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "helper_app.h"
#include "platform/com/apartment.h"
#include "platform/com/shell_link.h"
#include "platform/paths.h"

namespace {

using namespace helpers;

// Machine Run key whose "Vextora" value Bootguard must point at VextoraTV.exe.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Per-user Shell Folders key; its Desktop value tells Linksmith where the desktop shortcut lies.
constexpr const char* kUserFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

class VersionBoxTest : public HelperApp {};

TEST_F(VersionBoxTest, ShowsTheVersionThenWorks) {
    MakeApp();
    const fs::path desktop = root_ / "desktop";
    fs::create_directories(desktop);
    // The shell-link object used to seed and read the shortcut needs COM on this thread, released
    // at the end of the test.
    ASSERT_EQ(plat::com::CoInitialize(), plat::S_OK);
    struct Case {
        const char* program;
        const char* text;
        std::function<void()> prepare;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"Linksmith.exe", "Linksmith Version : Linksmith-V-0.2",
         [&] {
             // Points the user's desktop at the test folder so Linksmith finds the shortcut saved
             // next.
             WriteValue(plat::HKEY_CURRENT_USER, kUserFolders, "Desktop", plat::REG_SZ,
                        plat::ToWindowsPathUtf8(desktop.string()));
             std::unique_ptr<plat::ShellLink> link;
             ASSERT_EQ(plat::CreateShellLink(&link), plat::S_OK);
             // An empty shortcut is enough, since Linksmith rewrites only shortcuts that already
             // exist.
             ASSERT_EQ(link->Save(plat::Utf8ToUtf16((desktop / "Vextora.lnk").string()), true),
                       plat::S_OK);
         },
         [&] {
             std::unique_ptr<plat::ShellLink> link;
             ASSERT_EQ(plat::CreateShellLink(&link), plat::S_OK);
             ASSERT_EQ(link->Load(plat::Utf8ToUtf16((desktop / "Vextora.lnk").string())),
                       plat::S_OK);
             // The shortcut now targets VextoraTV.exe in the application folder, so the work ran
             // after the box.
             EXPECT_EQ(plat::Utf16ToUtf8(link->path()), AppFile("VextoraTV.exe"));
         }},
        {"Decksetup.exe", "Decksetup Version : Decksetup-V-0.4", [] {},
         [&] {
             // Decksetup needs no preparation; afterwards the default value of Zorbiant.QMX must
             // name the player DLL as expandable text.
             EXPECT_EQ(
                 ReadValue(plat::HKEY_CLASSES_ROOT, "Zorbiant.QMX", ""),
                 (StoredValue{plat::REG_EXPAND_SZ, AppFile("system/players/tunedeck/qmx.dll")}));
         }},
        {"Bootguard.exe", "Bootguard Version : Bootguard-V-0.2",
         [&] {
             // Seeds an old target so the check below shows Bootguard replaced it.
             WriteValue(plat::HKEY_LOCAL_MACHINE, kRunKey, "Vextora", plat::REG_SZ,
                        AppFile("Vextora.exe"));
         },
         [&] {
             EXPECT_EQ(ReadValue(plat::HKEY_LOCAL_MACHINE, kRunKey, "Vextora"),
                       (StoredValue{plat::REG_SZ, AppFile("VextoraTV.exe")}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        c.prepare();
        // Mixed case checks that the flag is matched ignoring case.
        const plat::ProcessId pid = Start(c.program, "-Version");
        ASSERT_NE(pid, 0u);
        // The picture is named after the program, for example Linksmith-version.png.
        AnswerMessageBox(pid, "Info", c.text, fs::path(c.program).stem().string() + "-version");
        // The program must end with code 0 once OK is pressed.
        EXPECT_EQ(Wait(pid), std::optional<int>(0));
        c.check();
    }
    plat::com::CoUninitialize();
}

}  // namespace
