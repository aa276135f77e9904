// The media tree window as the services see it, for tests, fuzzing and
// benchmarks: a real platform window on the thread that makes it, which
// keeps the messages of its range posted to it and hands each record to a
// freeing function at the end (or at once when not kept).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/ui/message.h"
#include "platform/ui/window.h"

class PostedRecordWindow {
public:
    struct Posted {
        plat::ui::MessageId message = 0;
        plat::ui::WParam wParam = 0;
        plat::ui::LParam lParam = 0;
    };
    using Freer = std::function<void(const Posted&)>;

    // Messages in [first, end) are kept; the default range holds every
    // private message of the tree window.
    PostedRecordWindow(Freer freer, bool keep = true, plat::ui::MessageId first = 0x1400,
                       plat::ui::MessageId end = kAppMessages)
        : m_freer(std::move(freer)), m_keep(keep), m_first(first), m_end(end) {
        static const bool registered = [] {
            plat::ui::WindowClassOptions cls;
            cls.name = "PostedRecordWindow";
            cls.procedure = Procedure;
            return plat::ui::RegisterClass(cls) != 0;
        }();
        (void)registered;
        plat::ui::CreateWindowOptions options;
        options.className = "PostedRecordWindow";
        options.title = "fake media tree";
        m_window = plat::ui::CreateWindowEx(options);
        plat::ui::SetWindowLongPtr(m_window, plat::ui::GWLP_USERDATA,
                                   reinterpret_cast<intptr_t>(this));
    }
    ~PostedRecordWindow() {
        Destroy();
        Forget();
    }
    PostedRecordWindow(const PostedRecordWindow&) = delete;
    PostedRecordWindow& operator=(const PostedRecordWindow&) = delete;

    plat::ui::Hwnd Handle() const { return m_window; }
    // Messages from WM_APP on go here (on the window's thread), for fakes
    // that serialise their own updates with the window as the real one does.
    void SetAppMessageHandler(std::function<void(const Posted&)> handler) {
        m_appHandler = std::move(handler);
    }

    // Reads what is queued, then destroys the window; its handle stays as a
    // stale one.
    void Destroy() {
        if (!m_destroyed) {
            Drain();
            plat::ui::DestroyWindow(m_window);
            m_destroyed = true;
        }
    }

    void Drain() {
        plat::ui::Msg msg;
        while (plat::ui::PeekMessage(&msg, plat::ui::kNoWindow, 0, 0, plat::ui::PM_REMOVE)) {
            plat::ui::DispatchMessage(msg);
        }
    }
    // Reads messages until `count` of `message` came (real time).
    bool WaitFor(plat::ui::MessageId message, size_t count = 1, int timeoutMs = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        Drain();
        while (Count(message) < count) {
            if (std::chrono::steady_clock::now() >= end) {
                return false;
            }
            plat::ui::WaitMessageTimeout(10);
            Drain();
        }
        return true;
    }
    // Reads messages for a while (to show that nothing more comes).
    void Settle(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            plat::ui::WaitMessageTimeout(10);
            Drain();
        }
    }

    size_t Count(plat::ui::MessageId message) const {
        const auto found = m_counts.find(message);
        return found == m_counts.end() ? 0 : found->second;
    }
    size_t Received() const { return m_received; }
    const std::vector<Posted>& PostedMessages() const { return m_posted; }
    std::vector<Posted> Of(plat::ui::MessageId message) const {
        std::vector<Posted> found;
        for (const Posted& posted : m_posted) {
            if (posted.message == message) {
                found.push_back(posted);
            }
        }
        return found;
    }
    template <typename Record>
    const Record* Last(plat::ui::MessageId message) const {
        for (auto it = m_posted.rbegin(); it != m_posted.rend(); ++it) {
            if (it->message == message) {
                return reinterpret_cast<const Record*>(it->wParam);
            }
        }
        return nullptr;
    }
    void Forget() {
        for (const Posted& posted : m_posted) {
            m_freer(posted);
        }
        m_posted.clear();
        m_counts.clear();
    }

private:
    static plat::ui::LResult Procedure(plat::ui::Hwnd hwnd, plat::ui::MessageId message,
                                       plat::ui::WParam wParam, plat::ui::LParam lParam) {
        auto* self = reinterpret_cast<PostedRecordWindow*>(
            plat::ui::GetWindowLongPtr(hwnd, plat::ui::GWLP_USERDATA));
        if (self != nullptr && message >= kAppMessages && self->m_appHandler) {
            self->m_appHandler({message, wParam, lParam});
            return 0;
        }
        if (self != nullptr && message >= self->m_first && message < self->m_end) {
            ++self->m_received;
            ++self->m_counts[message];
            if (self->m_keep) {
                self->m_posted.push_back({message, wParam, lParam});
            } else {
                self->m_freer({message, wParam, lParam});
            }
            return 0;
        }
        return plat::ui::DefWindowProc(hwnd, message, wParam, lParam);
    }

    static constexpr plat::ui::MessageId kAppMessages = 0x8000;

    Freer m_freer;
    std::function<void(const Posted&)> m_appHandler;
    bool m_keep;
    plat::ui::MessageId m_first;
    plat::ui::MessageId m_end;
    plat::ui::Hwnd m_window{};  // kept after the destruction: a stale handle
    bool m_destroyed = false;
    size_t m_received = 0;
    std::map<plat::ui::MessageId, size_t> m_counts;
    std::vector<Posted> m_posted;
};
