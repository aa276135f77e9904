#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "helpers/stand_in_main_window.h"
#include "hot_key_setting.h"
#include "mornitor_defs.h"
#include "mornitor_win.h"
#include "platform/ui/automation.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

// ORs the flags of both names. Per the table, an empty or unrecognised name such as "Ctrl" adds 0,
// and two equal names give a single flag.
uint32_t Flags(const HotKeyModifiers& modifiers) {
    return ModifierFlag(modifiers.first) | ModifierFlag(modifiers.second);
}

TEST(HotKeySetting, ModifiersFromPathIni) {
    const fs::path folder = fs::path(std::getenv("VXT_ROOT")) / "app";
    fs::create_directories(folder);
    const std::string settings = (folder / "path.ini").string();
    const struct {
        const char* file;  // nullptr: no path.ini
        std::string first;
        std::string second;
        uint32_t flags;
    } cases[] = {
        {nullptr, "shift", "alt", ui::MOD_SHIFT | ui::MOD_ALT},
        {"[PathInfo]\r\n", "shift", "alt", ui::MOD_SHIFT | ui::MOD_ALT},
        {"[PathInfo]\r\nHotKey=ctrl+alt+R\r\n", "shift", "alt", ui::MOD_SHIFT | ui::MOD_ALT},
        {"[pathinfo]\r\nhotkey=ctrl+shift+K\r\n", "ctrl", "shift", ui::MOD_CONTROL | ui::MOD_SHIFT},
        {"[PathInfo]\r\nHotKey=ctrl + win + Q\r\n", "ctrl", "win", ui::MOD_CONTROL | ui::MOD_WIN},
        {"[PathInfo]\r\nHotKey=Ctrl+Alt+R\r\n", "Ctrl", "Alt", 0},
        {"[PathInfo]\r\nHotKey=alt+ctrl\r\n", "alt", "ctrl", ui::MOD_ALT | ui::MOD_CONTROL},
        {"[PathInfo]\r\nHotKey=win\r\n", "win", "", ui::MOD_WIN},
        {"[PathInfo]\r\nHotKey=\r\n", "", "", 0},
        {"[PathInfo]\r\nHotKey=shift+shift+shift+X\r\n", "shift", "shift", ui::MOD_SHIFT},
    };
    // The table shows the rules. With no file, no key or "ctrl+alt", the result is shift+alt.
    // Section and key names match in any case and spaces around "+" are dropped. Modifier names
    // match only in lower case, and only the first two parts are kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "(no file)");
        // The file is removed before each case, so an earlier case's file never shapes a later
        // result.
        fs::remove(settings);
        if (c.file != nullptr) {
            // Binary mode writes the "\r\n" line ends exactly as given.
            std::ofstream(settings, std::ios::binary) << c.file;
        }
        const HotKeyModifiers modifiers = ReadHotKeySetting(settings);
        EXPECT_EQ(modifiers.first, c.first);
        EXPECT_EQ(modifiers.second, c.second);
        EXPECT_EQ(Flags(modifiers), c.flags);
    }
}

// Collects the window's hot keys by pressing them into this process.
bool HotKeyReaches(ui::Hwnd window, uint32_t modifiers) {
    // Only Shift and Alt are translated, the only modifiers these checks press.
    ui::KeyModifiers keys = ui::KeyModifiers::None;
    if ((modifiers & ui::MOD_SHIFT) != 0) {
        keys = keys | ui::KeyModifiers::Shift;
    }
    if ((modifiers & ui::MOD_ALT) != 0) {
        keys = keys | ui::KeyModifiers::Alt;
    }
    ui::LocalAutomation()->PressKey(ui::VK_F3, keys);
    ui::Msg msg;
    // Every pending message of the window is drained, so a leftover WM_HOTKEY cannot satisfy a
    // later check.
    while (ui::PeekMessage(&msg, window)) {
        if (msg.message == ui::WM_HOTKEY) {
            return true;
        }
    }
    return false;
}

TEST(HotKeySetting, RegisterMessagesRegisterOnceAndTheOthersUnregister) {
    MornitorWin& monitor = MornitorWin::GetInstance();
    monitor.m_mainWnd = MakeStandInMainWindow("HotKeyTestMain");
    ASSERT_TRUE(monitor.m_mainWnd.load());

    auto send = [&](ui::MessageId message) {
        MornitorWin::MornitorWndProc(monitor.m_mainWnd, message, 0, 0);
    };
    send(WM_MORNITOR_STOPLIST);
    EXPECT_TRUE(monitor.m_hotKeyRegistered);
    send(WM_MORNITOR_HOST_ABSENT);  // registered already: nothing changes
    EXPECT_TRUE(monitor.m_hotKeyRegistered);
    EXPECT_TRUE(HotKeyReaches(monitor.m_mainWnd, ui::MOD_SHIFT | ui::MOD_ALT));

    // Set beforehand to show that PROGRAMS_ENDED also clears the stop-list flag.
    monitor.m_stopListSet = true;
    send(WM_MORNITOR_PROGRAMS_ENDED);
    EXPECT_FALSE(monitor.m_hotKeyRegistered);
    EXPECT_FALSE(monitor.m_stopListSet);
    EXPECT_FALSE(HotKeyReaches(monitor.m_mainWnd, ui::MOD_SHIFT | ui::MOD_ALT));

    // Each of these three registers the key again, and NORMAL unregisters it every time.
    for (ui::MessageId message :
         {WM_MORNITOR_PROGRAM_MISSING, WM_MORNITOR_REGISTER, WM_MORNITOR_HOST_ABSENT}) {
        send(message);
        EXPECT_TRUE(monitor.m_hotKeyRegistered);
        send(WM_MORNITOR_NORMAL);
        EXPECT_FALSE(monitor.m_hotKeyRegistered);
    }
    ui::DestroyWindow(monitor.m_mainWnd);
}

TEST(MornitorOptions, VersionAndIgnoredOptions) {
    const char* argv[] = {"Watchpost.exe", "-PROGRAM", "-version", "-config", "x.xml"};
    EXPECT_FALSE(ParseMornitorOptions(5, argv).showVersion);  // "-version" is -program's value
    const char* shown[] = {"Watchpost.exe", "-Version", "-config", "-version"};
    // The option matches in any case: "-Version" turns it on.
    EXPECT_TRUE(ParseMornitorOptions(4, shown).showVersion);
    const char* none[] = {"Watchpost.exe", "version"};
    // Without the leading dash the word is not taken as the option.
    EXPECT_FALSE(ParseMornitorOptions(2, none).showVersion);
}

}  // namespace
