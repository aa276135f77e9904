// The player message table: the messages the host should hand to the
// player rather than handle itself. It only answers the host's question; the
// player's own key handling is the view's.
#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/message.h"

// One record: a message and a key. A record of another message than a key
// press either matches that message whatever its wParam (`anyKey`) or only
// with this key.
struct PlayerMessageRecord {
    plat::ui::MessageId message;
    uintptr_t key;
    bool anyKey = false;
};

// The two builds' tables, in order.
std::span<const PlayerMessageRecord> TunedeckMessageRecords();
std::span<const PlayerMessageRecord> CastdeckMessageRecords();

class CPlayerMessageTable {
public:
    // Clears the table and fills it with this build's records in order.
    void Rebuild();
    void Rebuild(std::span<const PlayerMessageRecord> records);
    // 1 when a record matches the message and key.
    int32_t Test(uint32_t message, uintptr_t wParam) const;
    size_t size() const { return m_records.size(); }

private:
    // Records in the platform's message layout; only message and wParam are
    // filled.
    std::vector<plat::ui::Msg> m_records;
    // The same answers for the host's every message without a walk: the
    // keys claimed with key-down and with system-key-down, and the records
    // of other messages.
    std::bitset<256> m_keyDown;
    std::bitset<256> m_sysKeyDown;
    std::vector<PlayerMessageRecord> m_otherMessages;
};
