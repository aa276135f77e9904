/*
 * Files each record of a build's table for the host's per-message test. Rebuild chooses the
 * Tunedeck records when the deck has videoOnDemand and the Castdeck records otherwise. It sorts
 * each record into m_records and then into a key-down bit, a system-key-down bit or the list of
 * other messages. Test reads only the bits and that list. Before the first Rebuild the sets are
 * empty and every test gives 0.
 */
#include "message_table.h"

#include "deck_flavour.h"
#include "platform/ui/input.h"
#include "platform/ui/message_ids.h"

namespace ui = plat::ui;

namespace {

// Short names so each row reads as a message and a key, the key being the wParam the message must
// carry.
constexpr ui::MessageId K = ui::WM_KEYDOWN;
constexpr ui::MessageId S = ui::WM_SYSKEYDOWN;

// Only the last two rows go to the other-messages list, and both set anyKey, so the right-button
// release and the pointer move match with any wParam.
constexpr PlayerMessageRecord kTunedeckRecords[] = {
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
    {ui::WM_RBUTTONUP, 0, true},
    {ui::WM_MOUSEMOVE, 0, true},
};

// No Space; the last four records pair their message with S (83) and so
// claim almost nothing: the right click and the pointer move only with that
// key, and two records whose message field holds the plus and minus keys.
constexpr PlayerMessageRecord kCastdeckRecords[] = {
    {K, 13},
    {K, 80},
    {K, 82},
    {K, 84},
    {K, 67},
    {K, 81},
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
    {ui::WM_RBUTTONUP, 83},
    {ui::WM_MOUSEMOVE, 83},
    {187, 83},
    {189, 83},
};

}  // namespace

std::span<const PlayerMessageRecord> TunedeckMessageRecords() {
    return kTunedeckRecords;
}

std::span<const PlayerMessageRecord> CastdeckMessageRecords() {
    return kCastdeckRecords;
}

void CPlayerMessageTable::Rebuild() {
    Rebuild(ThisDeck().videoOnDemand ? TunedeckMessageRecords() : CastdeckMessageRecords());
}

void CPlayerMessageTable::Rebuild(std::span<const PlayerMessageRecord> records) {
    m_records.clear();
    m_records.reserve(records.size());
    m_keyDown.reset();
    m_sysKeyDown.reset();
    m_otherMessages.clear();
    for (const PlayerMessageRecord& row : records) {
        ui::Msg record{};
        record.message = row.message;
        record.wParam = row.key;
        m_records.push_back(record);
        if (row.message == ui::WM_KEYDOWN) {
            // std::bitset::set throws std::out_of_range for a key of 256 or more, so key-press
            // records must keep their keys below 256.
            m_keyDown.set(row.key);
        } else if (row.message == ui::WM_SYSKEYDOWN) {
            m_sysKeyDown.set(row.key);
        } else {
            m_otherMessages.push_back(row);
        }
    }
}

int32_t CPlayerMessageTable::Test(uint32_t message, uintptr_t wParam) const {
    // Only whether a record matches counts, not which.
    if (message == ui::WM_KEYDOWN || message == ui::WM_SYSKEYDOWN) {
        const std::bitset<256>& keys = message == ui::WM_KEYDOWN ? m_keyDown : m_sysKeyDown;
        // The bound keeps test() from throwing: Test(K, 300) gives 0, and Test(K, 37) gives 1 with
        // either table.
        return wParam < keys.size() && keys.test(wParam) ? 1 : 0;
    }
    for (const PlayerMessageRecord& other : m_otherMessages) {
        if (other.message == message && (other.anyKey || other.key == wParam)) {
            return 1;
        }
    }
    return 0;
}
