// Records what the dialog library's callbacks receive, in order. The
// callbacks are plain C functions, so the log is process-wide.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "osd/panelkit.h"

namespace osd_test {

struct CallbackEvent {
    enum class Kind { Click, Result } kind;
    PanelkitHandle box = nullptr;  // result events
    int value = 0;                 // control id or result
    friend bool operator==(const CallbackEvent&, const CallbackEvent&) = default;
};

inline CallbackEvent Click(int id) {
    return {CallbackEvent::Kind::Click, nullptr, id};
}
inline CallbackEvent Result(PanelkitHandle box, int result) {
    return {CallbackEvent::Kind::Result, box, result};
}

class CallbackLog {
public:
    static CallbackLog& Get() {
        static CallbackLog log;
        return log;
    }
    static void OnClick(int id) { Get().Add(Click(id)); }
    static void OnResult(PanelkitHandle box, int result) { Get().Add(Result(box, result)); }

    void Add(const CallbackEvent& event) {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    std::vector<CallbackEvent> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }

private:
    std::mutex mutex_;
    std::vector<CallbackEvent> events_;
};

inline void PrintTo(const CallbackEvent& e, std::ostream* os) {
    *os << (e.kind == CallbackEvent::Kind::Click ? "click " : "result ") << e.value;
}

}  // namespace osd_test
