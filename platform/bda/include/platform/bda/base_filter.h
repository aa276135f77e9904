// The base filter and pin types of the graph model. The layer's own filters
// (providers, tuners, receiver components, tee, demultiplexer) and a
// program's own filters (a sink at the end of a capture path) derive from
// them.
//
// Ownership and threads: a graph owns its filters (shared), a filter owns
// its pins. An output pin holds the input pin it is connected to; the graph
// disconnects every pin of a filter before it lets the filter go. Deliver
// runs on the streaming thread and holds the output pin's delivery lock
// while the peer's Receive runs, so a disconnect waits for a sample in
// flight and never frees a pin under it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bda/media_stream.h"

namespace plat::bda {

class FilterGraph;
class BaseFilter;

enum class PinDirection { Input, Output };
enum class FilterState { Stopped, Paused, Running };

class Pin {
public:
    Pin(BaseFilter* owner, std::string name, PinDirection direction);
    virtual ~Pin() = default;
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

    BaseFilter* Filter() const { return m_owner; }
    const std::string& Name() const { return m_name; }
    PinDirection Direction() const { return m_direction; }

    // The pin this one is connected to; null when none (VFW_E_NOT_CONNECTED).
    HResult ConnectedTo(Pin** peer) const;
    bool IsConnected() const;
    MediaType ConnectionMediaType() const;

    // S_OK when the pin takes this type.
    virtual HResult CheckMediaType(const MediaType& type) = 0;
    // The pin's preferred types by position: S_OK, VFW_S_NO_MORE_ITEMS past
    // the end, E_INVALIDARG below 0.
    virtual HResult GetMediaType(int position, MediaType* type);

    // Input pins: one sample from upstream (streaming thread).
    virtual HResult Receive(MediaSample* sample);
    virtual HResult EndOfStream() { return S_OK; }
    virtual HResult NewSegment() { return S_OK; }
    // Whether Receive may block: S_FALSE for never.
    virtual HResult ReceiveCanBlock() { return S_FALSE; }

    // Output pins: hands a sample to the connected input pin; S_FALSE when
    // none is connected.
    HResult Deliver(MediaSample* sample);

    // Called by the graph (ConnectPins, Disconnect).
    void Attach(Pin* peer, const MediaType& type);
    void Detach();

protected:
    // Told after the pin was connected or disconnected.
    virtual void OnConnectionChanged() {}

private:
    BaseFilter* m_owner;
    std::string m_name;
    PinDirection m_direction;
    mutable std::mutex m_mutex;  // peer and type
    std::mutex m_deliveryMutex;  // held across Deliver
    Pin* m_peer = nullptr;
    MediaType m_type;
};

class BaseFilter {
public:
    explicit BaseFilter(const Guid& classId) : m_classId(classId) {}
    virtual ~BaseFilter() = default;
    BaseFilter(const BaseFilter&) = delete;
    BaseFilter& operator=(const BaseFilter&) = delete;

    const Guid& ClassId() const { return m_classId; }
    virtual int GetPinCount() = 0;
    // The pin at `n`, or null.
    virtual Pin* GetPin(int n) = 0;

    virtual HResult Run();
    virtual HResult Pause();
    virtual HResult Stop();
    FilterState State() const;

    // The graph and the name it knows the filter by (set by AddFilter).
    FilterGraph* Graph() const;
    std::string Name() const;
    void JoinFilterGraph(FilterGraph* graph, const std::string& name);

private:
    Guid m_classId;
    mutable std::mutex m_stateMutex;
    FilterState m_state = FilterState::Stopped;
    FilterGraph* m_graph = nullptr;
    std::string m_name;
};

// Connects an output pin to an input pin: the first type the output offers
// (then the first the input offers) that the other side takes. Neither may
// be connected already.
HResult ConnectPins(Pin* output, Pin* input);
// Disconnects a pin and its peer.
void DisconnectPin(Pin* pin);

}  // namespace plat::bda
