// The media tree window as the bus module and the client's task see it,
// for tests, fuzzing and benchmarks: a real platform window on the thread
// that makes it, which keeps every record it is posted (and frees them at
// the end), and the owner interface with the two upload options.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "mlsv/uservideo/upload_list_owner.h"
#include "mlsv/uservideo/upload_messages.h"
#include "mlsv/uservideo/user_video_libraries.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

class FakeListWindow : public IUploadListOwner {
public:
    struct Posted {
        plat::ui::MessageId message = 0;
        plat::ui::WParam record = 0;
        plat::ui::LParam lParam = 0;
    };

    // `keep` false: records are freed as they arrive (benchmarks, fuzzing).
    explicit FakeListWindow(bool keep = true) : m_keep(keep) {
        static const bool registered = [] {
            plat::ui::WindowClassOptions cls;
            cls.name = "FakeMediaTreeList";
            cls.procedure = Procedure;
            return plat::ui::RegisterClass(cls) != 0;
        }();
        (void)registered;
        plat::ui::CreateWindowOptions options;
        options.className = "FakeMediaTreeList";
        options.title = "fake media tree";
        m_window = plat::ui::CreateWindowEx(options);
        plat::ui::SetWindowLongPtr(m_window, plat::ui::GWLP_USERDATA,
                                   reinterpret_cast<intptr_t>(this));
    }
    ~FakeListWindow() {
        Destroy();
        for (const Posted& posted : m_posted) {
            FreeUploadMessageRecord(posted.message, posted.record);
        }
    }
    FakeListWindow(const FakeListWindow&) = delete;
    FakeListWindow& operator=(const FakeListWindow&) = delete;

    plat::ui::Hwnd GetListWindow() const override { return m_window; }
    void SetUploadMinLevel(int32_t level) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_levels.push_back(level);
    }
    void SetUploadFileTypes(const std::u16string& text) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        UpdateUploadFileTypes(&m_fileTypes, text);
        m_typeTexts.push_back(text);
    }

    // Reads the queue until nothing is left.
    void Drain() {
        plat::ui::Msg msg;
        while (plat::ui::PeekMessage(&msg, plat::ui::kNoWindow, 0, 0, plat::ui::PM_REMOVE)) {
            plat::ui::DispatchMessage(msg);
        }
    }
    // Reads messages until `count` records of `message` came (real time).
    bool WaitFor(plat::ui::MessageId message, size_t count = 1, int timeoutMs = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Count(message) < count) {
            if (std::chrono::steady_clock::now() >= end) {
                return false;
            }
            plat::ui::WaitMessageTimeout(10);
            Drain();
        }
        return true;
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

    const std::vector<Posted>& PostedMessages() const { return m_posted; }
    size_t Count(plat::ui::MessageId message) const {
        const auto found = m_counts.find(message);
        return found == m_counts.end() ? 0 : found->second;
    }
    template <typename Record>
    const Record* Last(plat::ui::MessageId message) const {
        for (auto it = m_posted.rbegin(); it != m_posted.rend(); ++it) {
            if (it->message == message) {
                return reinterpret_cast<const Record*>(it->record);
            }
        }
        return nullptr;
    }
    // Frees and forgets the records kept so far.
    void Forget() {
        for (const Posted& posted : m_posted) {
            FreeUploadMessageRecord(posted.message, posted.record);
        }
        m_posted.clear();
    }
    size_t Received() const { return m_received; }

    std::vector<int32_t> Levels() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_levels;
    }
    std::vector<std::u16string> TypeTexts() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_typeTexts;
    }

private:
    static plat::ui::LResult Procedure(plat::ui::Hwnd hwnd, plat::ui::MessageId message,
                                       plat::ui::WParam wParam, plat::ui::LParam lParam) {
        auto* self = reinterpret_cast<FakeListWindow*>(
            plat::ui::GetWindowLongPtr(hwnd, plat::ui::GWLP_USERDATA));
        if (self != nullptr && message >= WM_MTL_UPLOAD_ADD && message <= WM_MTL_CLIPCORE_LOADED) {
            ++self->m_received;
            ++self->m_counts[message];
            if (self->m_keep) {
                self->m_posted.push_back({message, wParam, lParam});
            } else {
                FreeUploadMessageRecord(message, wParam);
            }
            return 0;
        }
        return plat::ui::DefWindowProc(hwnd, message, wParam, lParam);
    }

    bool m_keep;
    plat::ui::Hwnd m_window;  // kept after the destruction: a stale handle
    bool m_destroyed = false;
    std::map<plat::ui::MessageId, size_t> m_counts;
    std::vector<Posted> m_posted;
    size_t m_received = 0;
    mutable std::mutex m_mutex;
    std::vector<int32_t> m_levels;
    std::u16string m_fileTypes;
    std::vector<std::u16string> m_typeTexts;
};
