/*
 * Maps class IDs to factory functions, each tied to an optional backend step that must pass before
 * the object is built. CreateObject is the single entry point, and other files, such as the device
 * enumerator, create their objects through it.
 */
#include <map>
#include <string_view>

#include "platform/bda/device_backend.h"
#include "platform/bda/filter_graph.h"
#include "platform/bda/object.h"
#include "platform/bda/tuning_space.h"
#include "stock_filters.h"

namespace plat::bda {
namespace {

// One factory entry: the backend step to pass first and the function that builds the object.
struct Maker {
    // An empty step means creation never consults the backend.
    std::string_view step;
    // Receives the requested class ID, so one function can serve several IDs.
    std::shared_ptr<Object> (*make)(const Guid&);
};

const std::map<Guid, Maker>& Makers() {
    // Built once on first use; function-local static initialization is thread-safe in C++.
    static const std::map<Guid, Maker> makers = {
        {CLSID_SystemDeviceEnum,
         {"create_device_enum", [](const Guid&) { return detail::MakeDeviceEnum(); }}},
        {CLSID_SystemTuningSpaces,
         {"create_tuning_spaces",
          [](const Guid&) -> std::shared_ptr<Object> {
              return std::make_shared<TuningSpaceContainer>();
          }}},
        {CLSID_DVBTuningSpace,
         {"",
          [](const Guid&) -> std::shared_ptr<Object> {
              return std::make_shared<DvbTuningSpace>();
          }}},
        {CLSID_DVBSTuningSpace,
         {"",
          [](const Guid&) -> std::shared_ptr<Object> {
              return std::make_shared<DvbsTuningSpace>();
          }}},
        {CLSID_DVBCNetworkProvider, {"create_provider", detail::MakeNetworkProvider}},
        {CLSID_DVBTNetworkProvider, {"create_provider", detail::MakeNetworkProvider}},
        {CLSID_DVBSNetworkProvider, {"create_provider", detail::MakeNetworkProvider}},
        {CLSID_MPEG2Demultiplexer,
         {"create_demux", [](const Guid&) { return detail::MakeDemultiplexer(); }}},
        {CLSID_InfTee, {"create_tee", [](const Guid&) { return detail::MakeInfTee(); }}},
        {CLSID_DVBCLocator,
         {"create_locator",
          [](const Guid&) -> std::shared_ptr<Object> {
              return std::make_shared<Locator>(LocatorKind::Cable);
          }}},
        {CLSID_DVBTLocator,
         {"create_locator",
          [](const Guid&) -> std::shared_ptr<Object> {
              return std::make_shared<Locator>(LocatorKind::Terrestrial);
          }}},
        {CLSID_DVBSLocator,
         {"create_locator",
          [](const Guid&) -> std::shared_ptr<Object> {
              return std::make_shared<Locator>(LocatorKind::Satellite);
          }}},
    };
    return makers;
}

}  // namespace

HResult CreateObject(const Guid& classId, std::shared_ptr<Object>* object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // The output is cleared first, so every failure path leaves it null.
    object->reset();
    const auto& makers = Makers();
    auto it = makers.find(classId);
    if (it == makers.end()) {
        return REGDB_E_CLASSNOTREG;
    }
    if (!it->second.step.empty()) {
        const HResult step = CurrentDeviceBackend()->Step(it->second.step);
        if (Failed(step)) {
            return step;
        }
    }
    *object = it->second.make(classId);
    // A maker that returns null is reported as E_OUTOFMEMORY.
    return *object != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace plat::bda
