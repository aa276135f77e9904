// The media tree window as the bus module and the client's task see it,
// for tests, fuzzing and benchmarks: the recording window for the upload
// messages, and the owner interface with the two upload options.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "mlsv/uservideo/upload_list_owner.h"
#include "mlsv/uservideo/upload_messages.h"
#include "mlsv/uservideo/user_video_libraries.h"
#include "posted_record_window.h"

class FakeListWindow : public IUploadListOwner {
public:
    using Posted = PostedRecordWindow::Posted;

    // `keep` false: records are freed as they arrive (benchmarks, fuzzing).
    explicit FakeListWindow(bool keep = true)
        : m_window(
              [](const Posted& posted) { FreeUploadMessageRecord(posted.message, posted.wParam); },
              keep, WM_MTL_UPLOAD_ADD, WM_MTL_CLIPCORE_LOADED + 1) {}

    plat::ui::Hwnd GetListWindow() const override { return m_window.Handle(); }
    void SetUploadMinLevel(int32_t level) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_levels.push_back(level);
    }
    void SetUploadFileTypes(const std::u16string& text) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        UpdateUploadFileTypes(&m_fileTypes, text);
        m_typeTexts.push_back(text);
    }

    void Drain() { m_window.Drain(); }
    bool WaitFor(plat::ui::MessageId message, size_t count = 1, int timeoutMs = 20000) {
        return m_window.WaitFor(message, count, timeoutMs);
    }
    void Destroy() { m_window.Destroy(); }
    const std::vector<Posted>& PostedMessages() const { return m_window.PostedMessages(); }
    size_t Count(plat::ui::MessageId message) const { return m_window.Count(message); }
    template <typename Record>
    const Record* Last(plat::ui::MessageId message) const {
        return m_window.Last<Record>(message);
    }
    void Forget() { m_window.Forget(); }
    size_t Received() const { return m_window.Received(); }

    std::vector<int32_t> Levels() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_levels;
    }
    std::vector<std::u16string> TypeTexts() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_typeTexts;
    }

private:
    PostedRecordWindow m_window;
    mutable std::mutex m_mutex;
    std::vector<int32_t> m_levels;
    std::u16string m_fileTypes;
    std::vector<std::u16string> m_typeTexts;
};
