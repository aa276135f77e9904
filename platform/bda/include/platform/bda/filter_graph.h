// The filter graph: the filters of one capture path, their connections, the
// media control that runs and stops them together, and the queue of events
// the filters raise (EC_DEVICE_LOST when a tuner goes), with a waitable
// handle that is set while events wait.
//
// Thread-safe: every operation takes the graph's lock; filters raise events
// from their own threads. A graph is made by CreateFilterGraph (or
// CreateObject(CLSID_FilterGraph)) and counted by the device backend.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bda/base_filter.h"
#include "platform/sync.h"

namespace plat::bda {

// Runs, pauses and stops every filter of a graph.
class MediaControl {
public:
    virtual ~MediaControl() = default;
    virtual HResult Run() = 0;
    virtual HResult Pause() = 0;
    virtual HResult Stop() = 0;
};

// The graph's event queue.
class MediaEvent {
public:
    virtual ~MediaEvent() = default;
    // The event that is set while events wait in the queue.
    virtual HResult GetEventHandle(plat::Event** handle) = 0;
    // The oldest event, waiting up to `timeoutMs`: S_OK, or E_ABORT when
    // none came.
    virtual HResult GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2,
                             uint32_t timeoutMs) = 0;
    virtual HResult FreeEventParams(int32_t code, intptr_t param1, intptr_t param2) = 0;
};

class FilterGraph final : public MediaControl, public MediaEvent {
public:
    FilterGraph();
    ~FilterGraph() override;

    // Adds a filter under a name (a name already in use gets " 0001" and so
    // on appended, as names in a graph are unique).
    HResult AddFilter(const std::shared_ptr<BaseFilter>& filter, const std::string& name);
    // Disconnects the filter's pins, stops it and lets it go.
    HResult RemoveFilter(BaseFilter* filter);
    std::vector<std::shared_ptr<BaseFilter>> Filters() const;
    std::shared_ptr<BaseFilter> FindFilterByName(const std::string& name) const;

    // Connects two pins of the graph's filters ("intelligent" connection:
    // here always direct, no filter is inserted between).
    HResult Connect(Pin* output, Pin* input);

    // The media control and event queue; null when the backend refuses them
    // (a fault the simulator can inject).
    MediaControl* QueryMediaControl();
    MediaEvent* QueryMediaEvent();

    HResult Run() override;
    HResult Pause() override;
    HResult Stop() override;

    HResult GetEventHandle(plat::Event** handle) override;
    HResult GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2,
                     uint32_t timeoutMs) override;
    HResult FreeEventParams(int32_t, intptr_t, intptr_t) override { return S_OK; }

    // Filters raise events through this.
    void NotifyEvent(int32_t code, intptr_t param1, intptr_t param2);

private:
    struct Entry {
        int32_t code;
        intptr_t param1;
        intptr_t param2;
    };
    HResult SetState(FilterState state);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<BaseFilter>> m_filters;
    std::mutex m_eventMutex;
    std::condition_variable m_eventCv;
    std::deque<Entry> m_events;
    plat::Event m_eventHandle{plat::EventReset::Manual};
};

// A new, empty graph; null when the backend refuses one.
std::shared_ptr<FilterGraph> CreateFilterGraph();

}  // namespace plat::bda
