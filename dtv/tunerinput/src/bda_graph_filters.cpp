// CBdaGraph: finding device filters by category and connecting filters.
#include "bda_graph.h"
#include "platform/bda/device_enum.h"
#include "platform/codepage.h"

namespace bda = plat::bda;
using plat::HResult;

// Walks the category's devices, binds each candidate and adds it to the graph under its friendly
// name. For the tuner category, only the device whose friendly name equals deviceName is used. It
// needs m_pGraph set, as during BuildGraph.
plat::HResult CBdaGraph::LoadFilter(const bda::Guid& category,
                                    std::shared_ptr<bda::BaseFilter>* found,
                                    bda::BaseFilter* connectTo, bool connectDownstream,
                                    const std::u16string& deviceName) {
    // The output is cleared first, so on any failure the caller sees null.
    found->reset();
    auto devices = bda::CreateSystemDeviceEnum();
    if (devices == nullptr) {
        Report("LoadFilter(): Cannot CoCreate ICreateDevEnum");
        return plat::E_FAIL;
    }
    bda::DeviceMonikerList list;
    const HResult listed = devices->CreateClassEnumerator(category, &list);
    if (bda::Failed(listed)) {
        Report("LoadFilter(): Cannot CreateClassEnumerator");
        return listed;
    }
    // S_FALSE means the category has no devices, and it is turned into E_FAIL so callers need test
    // only for failure.
    if (listed == plat::S_FALSE) {
        Report("LoadFilter(): Class not found, CreateClassEnumerator returned S_FALSE");
        return plat::E_FAIL;
    }
    const bool isTuner = category == bda::KSCATEGORY_BDA_NETWORK_TUNER;
    for (const auto& moniker : list) {
        std::u16string name;
        if (bda::Failed(moniker->ReadProperty("FriendlyName", &name))) {
            continue;
        }
        if (isTuner && name != deviceName) {
            continue;
        }
        std::shared_ptr<bda::BaseFilter> filter;
        if (bda::Failed(moniker->BindToObject(&filter)) ||
            bda::Failed(m_pGraph->AddFilter(filter, plat::Utf16ToUtf8(name)))) {
            continue;
        }
        // Without a filter to connect to, the first device that joins the graph is returned.
        if (connectTo == nullptr) {
            *found = filter;
            return plat::S_OK;
        }
        // With connectDownstream, connectTo feeds the new filter; otherwise the new filter feeds
        // connectTo.
        const HResult connected = connectDownstream ? ConnectFilters(connectTo, filter.get())
                                                    : ConnectFilters(filter.get(), connectTo);
        if (bda::Succeeded(connected)) {
            *found = filter;
            return plat::S_OK;
        }
        // A candidate that joined the graph but would not connect is removed before the next
        // device is tried. E_FAIL means none worked.
        m_pGraph->RemoveFilter(filter.get());
    }
    return plat::E_FAIL;
}

// Links the first unconnected output of upstream to the first unconnected input of downstream that
// the graph accepts. A pin that cannot be obtained aborts with a box.
plat::HResult CBdaGraph::ConnectFilters(bda::BaseFilter* upstream, bda::BaseFilter* downstream) {
    if (upstream == nullptr || downstream == nullptr) {
        Report("Cannot Enumerate Upstream Filter's Pins\n");
        return plat::E_FAIL;
    }
    // A tee grows an output each time one is connected, so count afresh.
    for (int i = 0; i < upstream->GetPinCount(); ++i) {
        bda::Pin* out = upstream->GetPin(i);
        if (out == nullptr) {
            Report("Cannot Obtain Upstream Filter's PIN_INFO\n");
            return plat::E_FAIL;
        }
        if (out->Direction() != bda::PinDirection::Output || out->IsConnected()) {
            continue;
        }
        for (int j = 0; j < downstream->GetPinCount(); ++j) {
            bda::Pin* in = downstream->GetPin(j);
            if (in == nullptr) {
                Report("Cannot enumerate pins on downstream filter!\n");
                return plat::E_FAIL;
            }
            bda::Pin* peer = nullptr;
            // An input that reports a peer with S_OK is already taken and is skipped.
            if (in->Direction() != bda::PinDirection::Input ||
                in->ConnectedTo(&peer) == plat::S_OK) {
                continue;
            }
            if (bda::Succeeded(m_pGraph->Connect(out, in))) {
                return plat::S_OK;
            }
        }
    }
    return plat::E_FAIL;
}

// Takes the first CA-category device whose friendly name equals kCaDeviceName and that binds and
// joins the graph. Its property set is stored under m_caLock. When no device matches, both stay
// null and the build goes on.
void CBdaGraph::FindCaDevice() {
    auto devices = bda::CreateSystemDeviceEnum();
    bda::DeviceMonikerList list;
    if (devices == nullptr ||
        devices->CreateClassEnumerator(bda::KSCATEGORY_CA_DEVICE, &list) != plat::S_OK) {
        return;
    }
    for (const auto& moniker : list) {
        std::u16string name;
        std::shared_ptr<bda::BaseFilter> filter;
        if (bda::Failed(moniker->ReadProperty("FriendlyName", &name)) ||
            name != bda::kCaDeviceName || bda::Failed(moniker->BindToObject(&filter)) ||
            bda::Failed(m_pGraph->AddFilter(filter, plat::Utf16ToUtf8(name)))) {
            continue;
        }
        std::lock_guard lock(m_caLock);
        m_pCaDevice = filter;
        m_pCaControl = bda::QueryKsPropertySet(filter.get());
        return;
    }
}
