/*
 * Implements a filter graph that owns its filters, gives each a unique name and moves them all
 * through run, pause and stop together. The same object serves as the graph's media control and as
 * its event queue. Events posted by NotifyEvent are taken by GetEvent, and an event handle stays
 * set while any are waiting. Several entry points first pass a named step through the current
 * backend, and a failing step aborts them.
 */
#include "platform/bda/filter_graph.h"

#include <algorithm>
#include <cstdio>

#include "platform/bda/device_backend.h"

namespace plat::bda {

FilterGraph::FilterGraph() = default;

// Stops every filter before detaching anything, so no filter is left running while its pins are
// disconnected.
FilterGraph::~FilterGraph() {
    Stop();
    std::vector<std::shared_ptr<BaseFilter>> filters;
    {
        std::lock_guard lock(m_mutex);
        // The list is swapped out under the lock, and the pins are then disconnected outside it.
        filters.swap(m_filters);
    }
    for (auto& filter : filters) {
        for (int i = 0; i < filter->GetPinCount(); ++i) {
            DisconnectPin(filter->GetPin(i));
        }
        filter->JoinFilterGraph(nullptr, {});
    }
}

HResult FilterGraph::AddFilter(const std::shared_ptr<BaseFilter>& filter, const std::string& name) {
    if (filter == nullptr) {
        return E_POINTER;
    }
    const HResult step = CurrentDeviceBackend()->Step("add_filter");
    if (Failed(step)) {
        return step;
    }
    std::lock_guard lock(m_mutex);
    // Adding the same filter object twice is rejected.
    if (std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end()) {
        return E_INVALIDARG;
    }
    std::string unique = name;
    // Collisions are resolved with a four-digit suffix. For example, if "Tuner" and "Tuner 0001"
    // are taken, the checks try "Tuner", then "Tuner 0001", and settle on "Tuner 0002".
    for (int n = 1; std::any_of(m_filters.begin(), m_filters.end(),
                                [&](const auto& f) { return f->Name() == unique; });
         ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, " %04d", n);
        unique = name + suffix;
    }
    // The filter learns its graph and final name before it becomes visible in m_filters.
    filter->JoinFilterGraph(this, unique);
    m_filters.push_back(filter);
    return S_OK;
}

HResult FilterGraph::RemoveFilter(BaseFilter* filter) {
    std::shared_ptr<BaseFilter> held;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_filters.begin(), m_filters.end(),
                               [&](const auto& f) { return f.get() == filter; });
        if (it == m_filters.end()) {
            return VFW_E_NOT_FOUND;
        }
        // A strong reference keeps the filter alive after it leaves m_filters while it is stopped,
        // unplugged and detached outside the lock.
        held = *it;
        m_filters.erase(it);
    }
    held->Stop();
    for (int i = 0; i < held->GetPinCount(); ++i) {
        DisconnectPin(held->GetPin(i));
    }
    held->JoinFilterGraph(nullptr, {});
    return S_OK;
}

std::vector<std::shared_ptr<BaseFilter>> FilterGraph::Filters() const {
    std::lock_guard lock(m_mutex);
    return m_filters;
}

std::shared_ptr<BaseFilter> FilterGraph::FindFilterByName(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    for (const auto& filter : m_filters) {
        if (filter->Name() == name) {
            return filter;
        }
    }
    return nullptr;
}

HResult FilterGraph::Connect(Pin* output, Pin* input) {
    return ConnectPins(output, input);
}

// Returns the graph itself unless the backend fails the "media_control" step.
MediaControl* FilterGraph::QueryMediaControl() {
    return Failed(CurrentDeviceBackend()->Step("media_control")) ? nullptr : this;
}

MediaEvent* FilterGraph::QueryMediaEvent() {
    return Failed(CurrentDeviceBackend()->Step("media_event")) ? nullptr : this;
}

HResult FilterGraph::SetState(FilterState state) {
    // Downstream filters first when starting, so nothing is delivered to a
    // filter that is not running; the order does not matter when stopping.
    auto filters = Filters();
    HResult result = S_OK;
    // Walks from the most recently added filter back to the first.
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
        HResult hr = state == FilterState::Running  ? (*it)->Run()
                     : state == FilterState::Paused ? (*it)->Pause()
                                                    : (*it)->Stop();
        // Every filter is visited even after a failure, and the result is the last failing
        // HResult, or S_OK.
        if (Failed(hr)) {
            result = hr;
        }
    }
    return result;
}

// Only Run passes through a backend step; Pause and Stop go straight to the filters.
HResult FilterGraph::Run() {
    const HResult step = CurrentDeviceBackend()->Step("run");
    if (Failed(step)) {
        return step;
    }
    return SetState(FilterState::Running);
}

HResult FilterGraph::Pause() {
    return SetState(FilterState::Paused);
}
HResult FilterGraph::Stop() {
    return SetState(FilterState::Stopped);
}

HResult FilterGraph::GetEventHandle(plat::Event** handle) {
    if (handle == nullptr) {
        return E_POINTER;
    }
    *handle = &m_eventHandle;
    return S_OK;
}

HResult FilterGraph::GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2,
                              uint32_t timeoutMs) {
    if (code == nullptr || param1 == nullptr || param2 == nullptr) {
        return E_POINTER;
    }
    std::unique_lock lock(m_eventMutex);
    // A timeout with the queue still empty is reported as E_ABORT.
    if (!plat::WaitOnClock(lock, m_eventCv, timeoutMs, [&] { return !m_events.empty(); })) {
        return E_ABORT;
    }
    const Entry entry = m_events.front();
    m_events.pop_front();
    // The handle is reset only when the last queued event is taken, so it is set exactly while
    // events wait.
    if (m_events.empty()) {
        m_eventHandle.Reset();
    }
    *code = entry.code;
    *param1 = entry.param1;
    *param2 = entry.param2;
    return S_OK;
}

void FilterGraph::NotifyEvent(int32_t code, intptr_t param1, intptr_t param2) {
    {
        std::lock_guard lock(m_eventMutex);
        m_events.push_back({code, param1, param2});
        m_eventHandle.Set();
    }
    // Waiters are woken after the lock is released.
    m_eventCv.notify_all();
}

// A graph build is counted by the backend only after the "create_graph" step has passed.
std::shared_ptr<FilterGraph> CreateFilterGraph() {
    auto backend = CurrentDeviceBackend();
    if (Failed(backend->Step("create_graph"))) {
        return nullptr;
    }
    backend->OnGraphCreated();
    return std::make_shared<FilterGraph>();
}

}  // namespace plat::bda
