// What travels between the pins of a filter graph: the media type two pins
// agree on when they connect, and the samples an output pin delivers.
#pragma once

#include <cstdint>

#include "platform/bda/bda_ids.h"

namespace plat::bda {

struct MediaType {
    Guid majorType;
    Guid subType;
    bool fixedSizeSamples = false;
    uint32_t sampleSize = 0;
    // For a tuner's signal: how many receiver components it still has to
    // pass before it is a transport stream.
    int32_t stagesLeft = 0;
    // For a network provider's offer: the provider's class.
    Guid networkProvider;

    friend bool operator==(const MediaType&, const MediaType&) = default;
};

// One buffer of stream data. The layer's own samples never fail GetPointer;
// the call can fail for samples of other origins, so receivers check it.
class MediaSample {
public:
    virtual ~MediaSample() = default;
    virtual HResult GetPointer(uint8_t** data) = 0;
    virtual int32_t GetActualDataLength() = 0;
};

// A sample over bytes the caller keeps alive while it is delivered.
class BufferSample final : public MediaSample {
public:
    BufferSample(uint8_t* data, int32_t length) : m_data(data), m_length(length) {}
    HResult GetPointer(uint8_t** data) override {
        if (data == nullptr) {
            return E_POINTER;
        }
        *data = m_data;
        return S_OK;
    }
    int32_t GetActualDataLength() override { return m_length; }

private:
    uint8_t* m_data;
    int32_t m_length;
};

}  // namespace plat::bda
