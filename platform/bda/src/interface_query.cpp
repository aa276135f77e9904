/*
 * Looks up optional interfaces on filters and control nodes by dynamic cast. Each successful cast
 * also passes a named backend step, so a configured fault can make an interface look absent.
 */
#include "platform/bda/base_filter.h"
#include "platform/bda/device_backend.h"
#include "platform/bda/ks_property.h"
#include "platform/bda/tuner_control.h"

namespace plat::bda {
namespace {

// An object without the interface returns null before the step is taken. A failed step also
// returns null.
template <class T, class From>
T* QueryStep(From* object, std::string_view step) {
    auto* found = dynamic_cast<T*>(object);
    if (found == nullptr || Failed(CurrentDeviceBackend()->Step(step))) {
        return nullptr;
    }
    return found;
}

}  // namespace

BdaTopology* QueryTopology(BaseFilter* filter) {
    return QueryStep<BdaTopology>(filter, "topology");
}
BdaDeviceControl* QueryDeviceControl(BaseFilter* filter) {
    return QueryStep<BdaDeviceControl>(filter, "device_control");
}
FrequencyFilter* QueryFrequencyFilter(ControlNode* node) {
    return QueryStep<FrequencyFilter>(node, "frequency_filter");
}
DigitalDemodulator* QueryDigitalDemodulator(ControlNode* node) {
    return QueryStep<DigitalDemodulator>(node, "demodulator");
}
SignalStatistics* QuerySignalStatistics(ControlNode* node) {
    return QueryStep<SignalStatistics>(node, "statistics");
}
KsPropertySet* QueryKsPropertySet(BaseFilter* filter) {
    return QueryStep<KsPropertySet>(filter, "ks_property");
}
NetworkTuner* QueryNetworkTuner(BaseFilter* filter) {
    return QueryStep<NetworkTuner>(filter, "network_tuner");
}

}  // namespace plat::bda
