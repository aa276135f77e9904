// Events: connection points and the helper that fires them.
//
// A source object offers one connection point per event interface
// (IConnectionPointContainer::FindConnectionPoint by the event interface's
// id). A sink is advised with a cookie and unadvised with it; events reach
// it as dispatch calls (the event number and the arguments).
//
// EventSource is the source's side, a member of the object (its connection
// points share the object's reference count). Its owning thread is the one
// that made it. Fire on the owning thread calls every advised sink at once;
// Fire on any other thread copies the arguments and queues the call to the
// owning thread, which delivers it when it reads messages, in the order
// fired. A queued call goes only to sinks advised when it was fired and
// still advised when it is delivered: a sink unadvised in between never gets
// it. Nothing waits for a queued call (no event's result is used, and a wait
// would deadlock a source that stops its thread while the owner calls it).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/com/dispatch.h"

namespace plat::com {

class IConnectionPointContainer;

class IConnectionPoint : public IUnknown {
public:
    static constexpr Iid kIid = MakeGuid("B196B286-BAB4-101A-B69C-00AA00341D07");
    using Base = IUnknown;

    virtual HResult GetConnectionInterface(Iid* iid) = 0;
    virtual HResult GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    // Asks `sink` for the event interface; CONNECT_E_CANNOTCONNECT when it
    // has none. The cookie is never 0 and never given out twice.
    virtual HResult Advise(IUnknown* sink, uint32_t* cookie) = 0;
    // CONNECT_E_NOCONNECTION for a cookie not advised.
    virtual HResult Unadvise(uint32_t cookie) = 0;
    virtual HResult EnumConnections(void** enumerator) = 0;  // E_NOTIMPL
};

class IConnectionPointContainer : public IUnknown {
public:
    static constexpr Iid kIid = MakeGuid("B196B284-BAB4-101A-B69C-00AA00341D07");
    using Base = IUnknown;

    virtual HResult EnumConnectionPoints(void** enumerator) = 0;  // E_NOTIMPL
    // CONNECT_E_NOCONNECTION for an event interface the object does not fire.
    virtual HResult FindConnectionPoint(const Iid& events, IConnectionPoint** point) = 0;
};

class EventSource {
public:
    // `owner` is the object (its identity); `events` the event interfaces.
    EventSource(IUnknown* owner, std::vector<Iid> events);
    ~EventSource();
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;

    // Behind the owner's IConnectionPointContainer.
    HResult FindConnectionPoint(const Iid& events, IConnectionPoint** point);

    // Fires event `id` of interface `events` with arguments in natural
    // order. S_OK when it was delivered or queued; CONNECT_E_NOCONNECTION
    // for an interface the source has not; E_FAIL when the owning thread has
    // no message queue any more.
    HResult Fire(const Iid& events, DispId id, std::span<const Variant> args);
    // The first event interface.
    HResult Fire(DispId id, std::span<const Variant> args);

    // Number of sinks advised on `events`.
    size_t SinkCount(const Iid& events) const;

    // Unadvises every sink (a source going away); queued calls are dropped.
    void DisconnectAll();

private:
    class Point;
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::vector<std::unique_ptr<Point>> points_;
    uint32_t ownerThread_ = 0;
};

// The IConnectionPointContainer of an object that holds an EventSource:
// list this among the object's interfaces and hand it the source.
class ConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    static constexpr Iid kIid = IConnectionPointContainer::kIid;
    using Base = IConnectionPointContainer;

    HResult EnumConnectionPoints(void** enumerator) override;
    HResult FindConnectionPoint(const Iid& events, IConnectionPoint** point) override;

protected:
    void SetEventSource(EventSource* source) { source_ = source; }

private:
    EventSource* source_ = nullptr;
};

}  // namespace plat::com
