// Connection points and event firing, direct on the owning thread and
// queued to it from any other.
#include <algorithm>

#include "platform/com/connection.h"
#include "platform/ui/thread_work.h"
#include "platform/ui/window.h"

namespace plat::com {

// Shared by the EventSource, its points and queued deliveries through shared_ptr, so a delivery
// posted to the owner thread still finds valid state after the source is gone. Once alive is
// false, lookups come back empty and Advise fails.
struct EventSource::Shared {
    std::mutex mutex;
    bool alive = true;
    // Cookies are handed out from 1 upward, so a successful Advise never returns 0.
    uint32_t nextCookie = 1;
    // Sinks per event interface, by cookie.
    std::map<Iid, std::map<uint32_t, ComPtr<IDispatch>>> sinks;

    // Locks for each lookup and returns a counted reference, so the sink is called without the
    // lock held and stays valid if it is unadvised meanwhile.
    ComPtr<IDispatch> SinkOf(const Iid& events, uint32_t cookie) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!alive) {
            return {};
        }
        auto point = sinks.find(events);
        if (point == sinks.end()) {
            return {};
        }
        auto it = point->second.find(cookie);
        return it == point->second.end() ? ComPtr<IDispatch>() : it->second;
    }

    // Takes a snapshot of the cookies under the lock, so firing works on a fixed list.
    std::vector<uint32_t> CookiesOf(const Iid& events) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<uint32_t> cookies;
        auto point = sinks.find(events);
        if (alive && point != sinks.end()) {
            for (const auto& [cookie, sink] : point->second) {
                cookies.push_back(cookie);
            }
        }
        return cookies;
    }

    // Calls each sink that is still advised when its turn comes.
    void Deliver(const Iid& events, DispId id, std::span<const Variant> args,
                 const std::vector<uint32_t>& cookies) {
        // Sinks advised after the snapshot are not called, and sinks unadvised before their turn
        // are skipped. Invoke's result is ignored.
        for (uint32_t cookie : cookies) {
            if (ComPtr<IDispatch> sink = SinkOf(events, cookie)) {
                Invoke(sink.Get(), id, DISPATCH_METHOD, args);
            }
        }
    }
};

// One connection point; its references are the owner's.
class EventSource::Point : public IConnectionPoint {
public:
    // Has no reference count of its own: AddRef and Release forward to the owner, so a point
    // handed out keeps the owner alive.
    Point(IUnknown* owner, const Iid& events, std::shared_ptr<Shared> shared)
        : owner_(owner), events_(events), shared_(std::move(shared)) {}

    HResult QueryInterface(const Iid& iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (AnswersFor<IConnectionPoint>(iid)) {
            *object = static_cast<IConnectionPoint*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return owner_->AddRef(); }
    uint32_t Release() override { return owner_->Release(); }

    HResult GetConnectionInterface(Iid* iid) override {
        if (iid == nullptr) {
            return E_POINTER;
        }
        *iid = events_;
        return S_OK;
    }
    HResult GetConnectionPointContainer(IConnectionPointContainer** container) override {
        if (container == nullptr) {
            return E_POINTER;
        }
        return owner_->QueryInterface(IConnectionPointContainer::kIid,
                                      reinterpret_cast<void**>(container));
    }
    HResult Advise(IUnknown* sink, uint32_t* cookie) override {
        if (sink == nullptr || cookie == nullptr) {
            return E_POINTER;
        }
        *cookie = 0;
        ComPtr<IDispatch> events;
        // The sink must answer the events interface with an IDispatch. The query runs before the
        // lock, so no sink code runs under it.
        if (Failed(sink->QueryInterface(events_, events.PutVoid())) || !events) {
            return CONNECT_E_CANNOTCONNECT;
        }
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (!shared_->alive) {
            return CONNECT_E_CANNOTCONNECT;
        }
        *cookie = shared_->nextCookie++;
        shared_->sinks[events_][*cookie] = std::move(events);
        return S_OK;
    }
    HResult Unadvise(uint32_t cookie) override {
        ComPtr<IDispatch> gone;
        std::lock_guard<std::mutex> lock(shared_->mutex);
        // The constructor creates an entry for each interface, and after DisconnectAll the map is
        // empty, so a stale cookie gives CONNECT_E_NOCONNECTION.
        auto& sinks = shared_->sinks[events_];
        auto it = sinks.find(cookie);
        if (it == sinks.end()) {
            return CONNECT_E_NOCONNECTION;
        }
        gone = std::move(it->second);  // released after the lock
        sinks.erase(it);
        return S_OK;
    }
    HResult EnumConnections(void** enumerator) override {
        if (enumerator != nullptr) {
            *enumerator = nullptr;
        }
        return E_NOTIMPL;
    }

    const Iid& events() const { return events_; }

private:
    IUnknown* owner_;
    Iid events_;
    std::shared_ptr<Shared> shared_;
};

// The creating thread becomes the owner thread that receives queued deliveries. An empty sink map
// is made for each events interface.
EventSource::EventSource(IUnknown* owner, std::vector<Iid> events)
    : shared_(std::make_shared<Shared>()), ownerThread_(ui::GetCurrentThreadId()) {
    for (const Iid& iid : events) {
        points_.push_back(std::make_unique<Point>(owner, iid, shared_));
        shared_->sinks[iid];
    }
}

EventSource::~EventSource() {
    // Marks the shared state dead, so deliveries still queued find no sinks.
    DisconnectAll();
}

HResult EventSource::FindConnectionPoint(const Iid& events, IConnectionPoint** point) {
    if (point == nullptr) {
        return E_POINTER;
    }
    *point = nullptr;
    for (const auto& p : points_) {
        if (p->events() == events) {
            // The reference taken here is the owner's, since Point forwards AddRef.
            p->AddRef();
            *point = p.get();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HResult EventSource::Fire(DispId id, std::span<const Variant> args) {
    // Fires on the first interface given to the constructor.
    if (points_.empty()) {
        return CONNECT_E_NOCONNECTION;
    }
    return Fire(points_.front()->events(), id, args);
}

HResult EventSource::Fire(const Iid& events, DispId id, std::span<const Variant> args) {
    if (std::none_of(points_.begin(), points_.end(),
                     [&](const auto& p) { return p->events() == events; })) {
        return CONNECT_E_NOCONNECTION;
    }
    std::vector<uint32_t> cookies = shared_->CookiesOf(events);
    // With no sinks advised, nothing is delivered or posted.
    if (cookies.empty()) {
        return S_OK;
    }
    // On the owner thread, sinks are called synchronously before Fire returns.
    if (ui::GetCurrentThreadId() == ownerThread_) {
        shared_->Deliver(events, id, args, cookies);
        return S_OK;
    }
    // From another thread, the arguments are copied into ComVariant, because the caller's variants
    // may be gone when the work runs. The cookie snapshot is moved into the work.
    std::vector<ComVariant> copies(args.begin(), args.end());
    auto work = [shared = shared_, events, id, copies = std::move(copies),
                 cookies = std::move(cookies)] {
        shared->Deliver(events, id, Args(copies), cookies);
    };
    // E_FAIL when the work could not be posted to the owner thread.
    return ui::PostThreadWork(ownerThread_, std::move(work)) ? S_OK : E_FAIL;
}

size_t EventSource::SinkCount(const Iid& events) const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    auto it = shared_->sinks.find(events);
    // Reads 0 after DisconnectAll has emptied the map.
    return it == shared_->sinks.end() ? 0 : it->second.size();
}

void EventSource::DisconnectAll() {
    // Declared before the lock, so the swapped-out sinks are released after the mutex is unlocked.
    std::map<Iid, std::map<uint32_t, ComPtr<IDispatch>>> gone;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->alive = false;
    gone.swap(shared_->sinks);
}

HResult ConnectionPointContainerImpl::EnumConnectionPoints(void** enumerator) {
    if (enumerator != nullptr) {
        *enumerator = nullptr;
    }
    return E_NOTIMPL;
}

HResult ConnectionPointContainerImpl::FindConnectionPoint(const Iid& events,
                                                          IConnectionPoint** point) {
    // A container with no source answers every interface with CONNECT_E_NOCONNECTION.
    if (source_ == nullptr) {
        if (point != nullptr) {
            *point = nullptr;
        }
        return CONNECT_E_NOCONNECTION;
    }
    return source_->FindConnectionPoint(events, point);
}

}  // namespace plat::com
