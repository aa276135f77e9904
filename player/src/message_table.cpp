#include "message_table.h"

#include "platform/ui/input.h"
#include "platform/ui/message_ids.h"

namespace ui = plat::ui;

namespace {

struct Row {
    ui::MessageId message;
    uintptr_t key;
};

constexpr ui::MessageId K = ui::WM_KEYDOWN;
constexpr ui::MessageId S = ui::WM_SYSKEYDOWN;

constexpr Row kRows[] = {
    {K, 13},
    {K, 32},
    {K, 80},
    {K, 82},
    {K, 84},
    {K, 67},
    {K, 85},
    {K, 70},
    {K, 37},
    {K, 39},
    {K, 38},
    {K, 40},
    {S, 87},
    {S, 83},
    {S, 65},
    {S, 68},
    {S, 69},
    {S, 82},
    {S, 114},
    {K, 112},
    {K, 113},
    {K, 114},
    {K, 115},
    {K, 116},
    {K, 117},
    {K, 118},
    {K, 119},
    {K, 120},
    {K, 121},
    {K, 122},
    {K, 123},
    {K, 109},
    {K, 107},
    {K, 27},
    {K, 88},
    {K, 83},
    {K, 187},
    {K, 189},
    {ui::WM_RBUTTONUP, 0},
    {ui::WM_MOUSEMOVE, 0},
};

}  // namespace

void CPlayerMessageTable::Rebuild() {
    m_records.clear();
    m_records.reserve(std::size(kRows));
    m_keyDown.reset();
    m_sysKeyDown.reset();
    m_otherMessages.clear();
    for (const Row& row : kRows) {
        ui::Msg record{};
        record.message = row.message;
        record.wParam = row.key;
        m_records.push_back(record);
        if (row.message == ui::WM_KEYDOWN) {
            m_keyDown.set(row.key);
        } else if (row.message == ui::WM_SYSKEYDOWN) {
            m_sysKeyDown.set(row.key);
        } else {
            m_otherMessages.push_back(row.message);
        }
    }
}

int32_t CPlayerMessageTable::Test(uint32_t message, uintptr_t wParam) const {
    // A record matches a key message by message and key, any other message
    // by the message alone; only whether one matches counts.
    if (message == ui::WM_KEYDOWN || message == ui::WM_SYSKEYDOWN) {
        const std::bitset<256>& keys = message == ui::WM_KEYDOWN ? m_keyDown : m_sysKeyDown;
        return wParam < keys.size() && keys.test(wParam) ? 1 : 0;
    }
    for (const uint32_t other : m_otherMessages) {
        if (other == message) {
            return 1;
        }
    }
    return 0;
}
