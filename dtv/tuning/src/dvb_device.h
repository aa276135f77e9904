// The tuning library's view of one tuner (CDVBDeviceBase) and the record of
// a channel (DVBChannelInfo).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A channel as the host switches to it. 0xFFFF in an id field: no id set.
struct DVBChannelInfo {
    int32_t frequency = -1;     // hertz, passed on unchanged
    int32_t modulation = 3;     // cable delivery system code; 3 is 64-QAM
    int32_t symbolRate = 6875;  // thousands of symbols per second
    uint16_t serviceId = 0xFFFF;
    uint16_t transportStreamId = 0xFFFF;
    uint16_t caWordB = 0xFFFF;  // fourth argument of the switch call
    uint16_t caWordA = 0xFFFF;  // third argument of the switch call
    std::array<uint16_t, 4> pids{};
    int pidCount = 0;
};

class CDVBDeviceBase {
public:
    virtual ~CDVBDeviceBase() = default;
    // Appends the tuner names; 0.
    virtual int GetDeviceList(std::vector<std::u16string>* names) = 0;
    // 0, or -1 when no tuner can be reached.
    virtual int Init() = 0;
    virtual int Open(const std::u16string* name) = 0;
    virtual int Close() = 0;
    virtual int Reserved1() { return 1; }
    virtual int Reserved2(int, int, int) { return 0; }
    // True when no tuner is open or the open tuner has gone.
    virtual bool IsRemoved() = 0;
    virtual int Tune(int32_t frequency, int32_t modulation, int32_t symbolRate) = 0;
    virtual int SendChannelCA(const DVBChannelInfo& channel) = 0;
    // Drops what the tuner delivered and nobody has read yet; 0.
    virtual int DiscardBuffered() { return 0; }
    // Bytes of the transport stream copied into `buffer`, 0 when none wait,
    // -1 when there is no data source yet.
    virtual int Read(uint8_t* buffer, int length) = 0;
};
