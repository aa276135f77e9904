// The player message table: the messages the host should hand to the
// player rather than handle itself. It only answers the host's question; the
// player's own key handling is the view's.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/ui/message.h"

class CPlayerMessageTable {
public:
    // Clears the table and fills its 40 records in order.
    void Rebuild();
    // 1 when a record matches: for key-down and system-key-down messages,
    // message and key; for any other message, the message alone.
    int32_t Test(uint32_t message, uintptr_t wParam) const;
    size_t size() const { return m_records.size(); }

private:
    // Records in the platform's message layout; only message and wParam are
    // filled.
    std::vector<plat::ui::Msg> m_records;
    // The same answers for the host's every message without a walk: the
    // keys claimed with key-down and with system-key-down, and the other
    // messages claimed whatever their wParam.
    std::bitset<256> m_keyDown;
    std::bitset<256> m_sysKeyDown;
    std::vector<uint32_t> m_otherMessages;
};
