// A sink for a source's dispatch events: event numbers mapped to handlers.
// A container makes one, maps the events it handles, and connects it to the
// control; events without a handler are answered S_OK and ignored.
//
// Handlers run on the thread that owns the source (the container's loop
// thread for a control it hosts), with the arguments in natural order.
#pragma once

#include <functional>
#include <map>

#include "platform/com/connection.h"
#include "platform/com/object.h"

namespace plat::com {

class DispatchEventSink : public ComObject<IDispatch> {
public:
    using Handler = std::function<void(const DispatchArgs& args)>;

    // A sink for the event interface `events`. Make it with `new` and hold
    // it in a ComPtr.
    explicit DispatchEventSink(const Iid& events) : events_(events) {}

    // Maps event `id` to `handler` (before connecting).
    DispatchEventSink& On(DispId id, Handler handler);

    // Advises the sink on `source`'s connection point for the event
    // interface. CONNECT_E_NOCONNECTION when the source has none; E_UNEXPECTED
    // when already connected.
    HResult Connect(IUnknown* source);
    // Unadvises; S_FALSE when not connected.
    HResult Disconnect();
    bool connected() const { return static_cast<bool>(point_); }

    HResult GetTypeInfoCount(uint32_t* count) override;
    HResult GetTypeInfo(uint32_t index, uint32_t locale, void** typeInfo) override;
    HResult GetIDsOfNames(const Iid& reserved, const char16_t** names, uint32_t count,
                          uint32_t locale, DispId* ids) override;
    HResult Invoke(DispId member, const Iid& reserved, uint32_t locale, uint16_t flags,
                   DispParams* params, Variant* result, ExcepInfo* exception,
                   uint32_t* argError) override;

protected:
    HResult QueryExtraInterface(const Iid& iid, void** object) override;

private:
    Iid events_;
    std::map<DispId, Handler> handlers_;
    ComPtr<IConnectionPoint> point_;
    uint32_t cookie_ = 0;
};

}  // namespace plat::com
