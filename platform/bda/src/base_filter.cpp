/*
 * Implements pins and the base filter. A pin keeps its peer and agreed media type under a lock and
 * hands samples to the peer's Receive; a filter keeps its state, graph and name. ConnectPins
 * checks directions and existing links and passes the backend's "connect" step. It then attaches
 * both ends with the first type one pin offers and the other accepts, output's offers first.
 * DisconnectPin detaches both ends.
 */
#include "platform/bda/base_filter.h"

#include "platform/bda/device_backend.h"

namespace plat::bda {

Pin::Pin(BaseFilter* owner, std::string name, PinDirection direction)
    : m_owner(owner), m_name(std::move(name)), m_direction(direction) {}

HResult Pin::ConnectedTo(Pin** peer) const {
    if (peer == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(m_mutex);
    *peer = m_peer;
    return m_peer != nullptr ? S_OK : VFW_E_NOT_CONNECTED;
}

bool Pin::IsConnected() const {
    std::lock_guard lock(m_mutex);
    return m_peer != nullptr;
}

MediaType Pin::ConnectionMediaType() const {
    std::lock_guard lock(m_mutex);
    return m_type;
}

// A base pin offers no types: position 0 or above gives VFW_S_NO_MORE_ITEMS, which ends TryType's
// loop at once.
HResult Pin::GetMediaType(int position, MediaType*) {
    return position < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
}

HResult Pin::Receive(MediaSample*) {
    return E_NOTIMPL;
}

// The delivery lock is held across the peer's Receive, so Attach and Detach wait for a delivery in
// progress to return; with no peer the sample is dropped with S_FALSE.
HResult Pin::Deliver(MediaSample* sample) {
    std::lock_guard delivery(m_deliveryMutex);
    Pin* peer = nullptr;
    {
        std::lock_guard lock(m_mutex);
        peer = m_peer;
    }
    return peer != nullptr ? peer->Receive(sample) : S_FALSE;
}

// Both locks are taken in the same order as Deliver takes them, and OnConnectionChanged runs only
// after both are released.
void Pin::Attach(Pin* peer, const MediaType& type) {
    {
        std::lock_guard delivery(m_deliveryMutex);
        std::lock_guard lock(m_mutex);
        m_peer = peer;
        m_type = type;
    }
    OnConnectionChanged();
}

void Pin::Detach() {
    {
        std::lock_guard delivery(m_deliveryMutex);
        std::lock_guard lock(m_mutex);
        m_peer = nullptr;
        m_type = MediaType{};
    }
    OnConnectionChanged();
}

HResult BaseFilter::Run() {
    std::lock_guard lock(m_stateMutex);
    m_state = FilterState::Running;
    return S_OK;
}

HResult BaseFilter::Pause() {
    std::lock_guard lock(m_stateMutex);
    m_state = FilterState::Paused;
    return S_OK;
}

HResult BaseFilter::Stop() {
    std::lock_guard lock(m_stateMutex);
    m_state = FilterState::Stopped;
    return S_OK;
}

FilterState BaseFilter::State() const {
    std::lock_guard lock(m_stateMutex);
    return m_state;
}

FilterGraph* BaseFilter::Graph() const {
    std::lock_guard lock(m_stateMutex);
    return m_graph;
}

std::string BaseFilter::Name() const {
    std::lock_guard lock(m_stateMutex);
    return m_name;
}

// Leaving a graph (null) clears the name as well.
void BaseFilter::JoinFilterGraph(FilterGraph* graph, const std::string& name) {
    std::lock_guard lock(m_stateMutex);
    m_graph = graph;
    m_name = graph != nullptr ? name : std::string();
}

namespace {

// Walks the offering pin's types from position 0 until GetMediaType stops returning S_OK. For
// example, if the output offers nothing, this returns false and ConnectPins retries with the
// input's offers.
bool TryType(Pin* output, Pin* input, Pin* offering) {
    for (int position = 0;; ++position) {
        MediaType type;
        if (offering->GetMediaType(position, &type) != S_OK) {
            return false;
        }
        Pin* other = offering == output ? input : output;
        if (other->CheckMediaType(type) == S_OK) {
            output->Attach(input, type);
            input->Attach(output, type);
            return true;
        }
    }
}

}  // namespace

HResult ConnectPins(Pin* output, Pin* input) {
    if (output == nullptr || input == nullptr) {
        return E_POINTER;
    }
    if (output->Direction() != PinDirection::Output || input->Direction() != PinDirection::Input) {
        return VFW_E_CANNOT_CONNECT;
    }
    if (output->IsConnected() || input->IsConnected()) {
        return VFW_E_ALREADY_CONNECTED;
    }
    const HResult step = CurrentDeviceBackend()->Step("connect");
    if (Failed(step)) {
        return step;
    }
    if (TryType(output, input, output) || TryType(output, input, input)) {
        return S_OK;
    }
    return VFW_E_CANNOT_CONNECT;
}

void DisconnectPin(Pin* pin) {
    Pin* peer = nullptr;
    // A null or unconnected pin is left unchanged.
    if (pin == nullptr || pin->ConnectedTo(&peer) != S_OK) {
        return;
    }
    pin->Detach();
    peer->Detach();
}

}  // namespace plat::bda
