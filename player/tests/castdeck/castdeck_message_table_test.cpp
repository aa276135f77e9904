#include <gtest/gtest.h>

#include "message_table.h"
#include "platform/ui/message_ids.h"

namespace ui = plat::ui;

namespace {

// Every record compares message and key, whatever the message; the last
// four records stay, so the right click and the pointer move count with S.
TEST(CastdeckMessageTableTest, ComparesMessageAndKeyForEveryRecord) {
    CPlayerMessageTable table;
    table.Rebuild(CastdeckMessageRecords());
    table.Rebuild(CastdeckMessageRecords());
    EXPECT_EQ(table.size(), 40u);

    struct Case {
        uint32_t message;
        uintptr_t wParam;
        int32_t expected;
    } const cases[] = {
        {ui::WM_KEYDOWN, 81, 1},     // Q
        {ui::WM_KEYDOWN, 32, 0},     // Space is the host's
        {ui::WM_SYSKEYDOWN, 87, 1},  // Alt+W
        {ui::WM_KEYDOWN, 187, 0},    // the plus keys go to the host as keys
        {ui::WM_KEYDOWN, 189, 0},
        {ui::WM_KEYDOWN, 107, 1},  // the keypad's plus is still the player's
        {ui::WM_KEYDOWN, 77, 0},   // M: not in this build's table
        {ui::WM_MOUSEMOVE, 0, 0},
        {ui::WM_MOUSEMOVE, 83, 1},
        {ui::WM_RBUTTONUP, 0, 0},
        {ui::WM_RBUTTONUP, 83, 1},
        {187, 83, 1},  // a record whose message is a key code
        {189, 83, 1},
        {187, 0, 0},
        {ui::WM_KEYDOWN, 83, 1},  // S, the 36th record
        {ui::WM_SYSKEYDOWN, 83, 1},
        {ui::WM_KEYUP, 13, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.Test(c.message, c.wParam), c.expected)
            << "message " << c.message << " key " << c.wParam;
    }
}

}  // namespace
