// What a tuning path exposes besides its pins: a network provider's tuner
// interface (tuning space and tune requests), a tuner filter's topology and
// device control, and the interfaces of its control nodes (frequency filter,
// digital demodulator, signal statistics). Objects answer an interface when
// they derive from it (dynamic casts); a tuner's nodes are made by
// BdaTopology::GetControlNode.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bda/tuning_space.h"

namespace plat::bda {

// On a network provider.
class NetworkTuner {
public:
    virtual ~NetworkTuner() = default;
    virtual HResult put_TuningSpace(const std::shared_ptr<TuningSpace>& space) = 0;
    virtual HResult get_TuningSpace(std::shared_ptr<TuningSpace>* space) = 0;
    // Hands the request to the tuner connected to the provider; a request
    // without a locator is only kept.
    virtual HResult put_TuneRequest(const std::shared_ptr<TuneRequest>& request) = 0;
};

class ControlNode : public Object {};

// On a tuner filter.
class BdaTopology {
public:
    virtual ~BdaTopology() = default;
    virtual HResult GetNodeTypes(uint32_t maxCount, std::vector<uint32_t>* types) = 0;
    virtual HResult GetNodeInterfaces(uint32_t nodeType, uint32_t maxCount,
                                      std::vector<Guid>* interfaces) = 0;
    virtual HResult GetControlNode(uint32_t inputPin, uint32_t outputPin, uint32_t nodeType,
                                   std::shared_ptr<ControlNode>* node) = 0;
};

class BdaDeviceControl {
public:
    virtual ~BdaDeviceControl() = default;
    virtual HResult StartChanges() = 0;
    virtual HResult CheckChanges() = 0;
    // Applies the changes made since StartChanges (the RF frequency).
    virtual HResult CommitChanges() = 0;
};

class FrequencyFilter {
public:
    virtual ~FrequencyFilter() = default;
    virtual HResult put_Frequency(uint32_t kilohertz) = 0;
};

// Spectral inversion codes.
inline constexpr int32_t BDA_SPECTRAL_INVERSION_INVERTED = 3;

class DigitalDemodulator {
public:
    virtual ~DigitalDemodulator() = default;
    virtual HResult put_SpectralInversion(int32_t inversion) = 0;
    virtual HResult get_SpectralInversion(int32_t* inversion) = 0;
};

class SignalStatistics {
public:
    virtual ~SignalStatistics() = default;
    virtual HResult get_SignalStrength(int32_t* strength) = 0;
    virtual HResult get_SignalQuality(int32_t* quality) = 0;
    virtual HResult get_SignalLocked(uint8_t* locked) = 0;
};

}  // namespace plat::bda

namespace plat::bda {

class BaseFilter;
class KsPropertySet;

// The interfaces of a filter or node, each null when the object has none
// (or the backend refuses it: steps "topology", "device_control",
// "frequency_filter", "demodulator", "statistics", "ks_property").
BdaTopology* QueryTopology(BaseFilter* filter);
BdaDeviceControl* QueryDeviceControl(BaseFilter* filter);
FrequencyFilter* QueryFrequencyFilter(ControlNode* node);
DigitalDemodulator* QueryDigitalDemodulator(ControlNode* node);
SignalStatistics* QuerySignalStatistics(ControlNode* node);
KsPropertySet* QueryKsPropertySet(BaseFilter* filter);
NetworkTuner* QueryNetworkTuner(BaseFilter* filter);

}  // namespace plat::bda
