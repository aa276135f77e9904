// The tune record: the 24-byte request the capture device hands to a tune
// and the capture graph keeps as its last tune. Records are compared byte
// for byte, so every byte no field names (the padding) is zero: make them
// with MakeTuneRecord, never field by field on a stack copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

enum TuneKind : uint8_t { kTuneDvbC = 1, kTuneDvbS = 2, kTuneDmbTh = 3 };

struct TuneRecord {
    uint8_t kind;             // TuneKind
    uint32_t frequency;       // Hz
    uint32_t symbolRate;      // symbols per second (cable, satellite)
    uint8_t modulationIndex;  // cable: 0 not defined, 1 16-QAM .. 5 256-QAM
    uint8_t bandwidth;        // terrestrial, MHz
    uint8_t modulationCode;   // terrestrial, the tuning model's code
    uint8_t otherFrequencyInUse;
    uint8_t hierarchyAlpha;
    uint8_t spare;                // compared, never sent
    uint8_t lowPriorityCodeRate;  // the tuning model's code minus 1
    uint8_t guardInterval;        // the tuning model's code minus 1
    uint8_t transmissionMode;     // the tuning model's code minus 1
};
static_assert(sizeof(TuneRecord) == 24);
static_assert(offsetof(TuneRecord, frequency) == 4);
static_assert(offsetof(TuneRecord, symbolRate) == 8);
static_assert(offsetof(TuneRecord, modulationIndex) == 12);
static_assert(offsetof(TuneRecord, transmissionMode) == 20);

// A record with every byte zero, then the kind.
inline TuneRecord MakeTuneRecord(TuneKind kind) {
    TuneRecord record;
    std::memset(&record, 0, sizeof record);
    record.kind = kind;
    return record;
}

inline bool SameTuneRecord(const TuneRecord& a, const TuneRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The eight terrestrial bytes, bandwidth to transmission mode.
inline bool SameTerrestrialBytes(const TuneRecord& a, const TuneRecord& b) {
    return std::memcmp(&a.bandwidth, &b.bandwidth, 8) == 0;
}
