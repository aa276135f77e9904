/*
 * Receives another object's events as IDispatch calls. On maps dispatch ids to handlers, and
 * Connect finds the source's connection point for events_ and advises this object there. The point
 * and cookie are kept until Disconnect unadvises. QueryExtraInterface answers the events interface
 * id with this object's IDispatch, so a source's Advise can obtain it. Invoke runs the matching
 * handler and reports success even for ids with no handler.
 */
#include "platform/com/event_sink.h"

namespace plat::com {

DispatchEventSink& DispatchEventSink::On(DispId id, Handler handler) {
    // Replaces any earlier handler for the same id.
    handlers_[id] = std::move(handler);
    return *this;
}

HResult DispatchEventSink::Connect(IUnknown* source) {
    if (source == nullptr) {
        return E_POINTER;
    }
    // Only one connection at a time; Disconnect must come first.
    if (point_) {
        return E_UNEXPECTED;
    }
    ComPtr<IConnectionPointContainer> container = QueryAs<IConnectionPointContainer>(source);
    if (!container) {
        return CONNECT_E_NOCONNECTION;
    }
    ComPtr<IConnectionPoint> point;
    HResult hr = container->FindConnectionPoint(events_, point.Put());
    if (Failed(hr)) {
        return hr;
    }
    // point_ is set only after Advise succeeds, so a failed Connect leaves the sink unconnected
    // and Connect may be retried.
    hr = point->Advise(Identity(), &cookie_);
    if (Failed(hr)) {
        return hr;
    }
    point_ = std::move(point);
    return S_OK;
}

HResult DispatchEventSink::Disconnect() {
    if (!point_) {
        return S_FALSE;
    }
    ComPtr<IConnectionPoint> point = std::move(point_);
    // The cookie is reset to 0 before Unadvise, and the point is released on return whatever
    // Unadvise reports.
    return point->Unadvise(std::exchange(cookie_, 0));
}

HResult DispatchEventSink::QueryExtraInterface(const Iid& iid, void** object) {
    if (iid == events_) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

HResult DispatchEventSink::GetTypeInfoCount(uint32_t* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

HResult DispatchEventSink::GetTypeInfo(uint32_t, uint32_t, void** typeInfo) {
    if (typeInfo != nullptr) {
        *typeInfo = nullptr;
    }
    return E_NOTIMPL;
}

HResult DispatchEventSink::GetIDsOfNames(const Iid&, const char16_t**, uint32_t count, uint32_t,
                                         DispId* ids) {
    for (uint32_t i = 0; ids != nullptr && i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
    }
    return DISP_E_UNKNOWNNAME;
}

HResult DispatchEventSink::Invoke(DispId member, const Iid&, uint32_t, uint16_t, DispParams* params,
                                  Variant*, ExcepInfo*, uint32_t*) {
    auto it = handlers_.find(member);
    if (it == handlers_.end() || !it->second) {
        // Events with no handler, or with an empty one, are accepted and ignored.
        return S_OK;
    }
    try {
        it->second(DispatchArgs(params));
    } catch (...) {
        return E_FAIL;  // nothing thrown leaves a handler
    }
    return S_OK;
}

}  // namespace plat::com
