/*
 * Checks that a rebuilt player message table claims key messages by their message and key code,
 * and other messages by the message alone. It also checks that a table never rebuilt claims
 * nothing. The last test checks that HostFolderOf cuts a path just after its last backslash that
 * is a real separator.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "host_folder.h"
#include "message_table.h"
#include "platform/ui/message_ids.h"

namespace ui = plat::ui;

namespace {

TEST(MessageTableTest, AnswersKeysByKeyAndOtherMessagesByMessageAlone) {
    CPlayerMessageTable table;
    table.Rebuild();
    table.Rebuild();
    EXPECT_EQ(table.size(), 40u);  // rebuilt, not appended

    // Each case pairs a message and its wParam with the answer Test should give: 1 when the table
    // claims it, 0 when it does not. The key cases show that the same message can get either
    // answer, depending on the key code.
    struct Case {
        uint32_t message;
        uintptr_t wParam;
        int32_t expected;
    } const cases[] = {
        {ui::WM_KEYDOWN, 72, 0},       // H is not the player's
        {ui::WM_SYSKEYDOWN, 87, 1},    // Alt+W
        {ui::WM_KEYDOWN, 87, 0},       // W without Alt
        {ui::WM_MOUSEMOVE, 12345, 1},  // any wParam
        {ui::WM_RBUTTONUP, 0, 1},     {ui::WM_KEYUP, 13, 0},    {ui::WM_KEYDOWN, 13, 1},
        {ui::WM_KEYDOWN, 32, 1},      {ui::WM_KEYDOWN, 123, 1},  // F12
        {ui::WM_KEYDOWN, 187, 1},                                // OEM plus
        {ui::WM_SYSKEYDOWN, 114, 1},                             // Alt+F3
        {ui::WM_SYSKEYDOWN, 13, 0},   {ui::WM_LBUTTONUP, 0, 0},
    };
    // The failure output names the message and the key, so a wrong answer points straight at its
    // case.
    for (const Case& c : cases) {
        EXPECT_EQ(table.Test(c.message, c.wParam), c.expected)
            << "message " << c.message << " key " << c.wParam;
    }
}

// A table that was never rebuilt holds no entries. Even WM_MOUSEMOVE, which a rebuilt table claims
// whatever its wParam, gets 0.
TEST(MessageTableTest, EmptyTableClaimsNothing) {
    CPlayerMessageTable table;
    EXPECT_EQ(table.Test(ui::WM_MOUSEMOVE, 0), 0);
}

// Each case gives a path and the folder expected from it, with the trailing backslash kept. An
// empty path comes back empty.
TEST(HostFolderTest, CutsAfterTheLastRealBackslash) {
    struct Case {
        const char* path;
        const char* folder;
    } const cases[] = {
        {"C:\\Program Files\\Vextora\\VextoraTV.exe", "C:\\Program Files\\Vextora\\"},
        {"VextoraTV.exe", "VextoraTV.exe"},  // no backslash: the whole path
        {"C:\\\xD5\x5C\\VextoraTV.exe", "C:\\\xD5\x5C\\"},
        // The trail byte 0x5C of a double-byte character is no separator.
        {"C:\\Apps\\\xD5\x5CTV.exe", "C:\\Apps\\"},
        {"C:\\\xB5\xE7\xCA\xD3\\a.exe", "C:\\\xB5\xE7\xCA\xD3\\"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostFolderOf(c.path), c.folder) << c.path;
    }
}

}  // namespace
