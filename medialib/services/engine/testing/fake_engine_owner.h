// The media tree window as the engine message thread sees it, for tests,
// fuzzing and benchmarks: a fake window that keeps (or at once frees) the
// records posted to it, the store's loads and the statistics paths
// recorded, the two engine thread-id slots, and, when given a host, a real
// statistics sender.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mlr/tree_messages.h"
#include "mls/io/post_task.h"
#include "mlsv/engine/engine_messages.h"
#include "mlsv/engine/engine_thread_owner.h"
#include "posted_record_window.h"

class FakeEngineOwner : public IEngineThreadOwner {
public:
    explicit FakeEngineOwner(bool keep = true)
        : window(
              [](const PostedRecordWindow::Posted& posted) {
                  FreeEngineMessageRecord(posted.message, posted.wParam);
              },
              keep) {}
    ~FakeEngineOwner() override {
        if (postTask) {
            postTask->RequestExit();
            postTask->StopThread(nullptr, 1000);
        }
    }

    // Statistics go to this host (port: the HTTP default port override).
    void SendStatisticsTo(const plat::WString& host) {
        statisticsHost = host;
        postTask = std::make_unique<CPostTask>();
        postTask->StartThread(nullptr);
    }

    plat::ui::Hwnd GetTreeWindow() override { return window.Handle(); }
    void LoadLocalMedia() override { Note("LoadLocalMedia"); }
    void LoadDownloads() override { Note("LoadDownloads"); }
    void LoadPlaylists(plat::ui::WParam w, plat::ui::LParam l) override {
        Note("LoadPlaylists " + std::to_string(w) + " " + std::to_string(l));
    }
    void LoadPlaylist(const plat::WString& name, MediaTreeItem item) override {
        Note("LoadPlaylist " + plat::Utf16ToUtf8(name) + " " +
             std::to_string(reinterpret_cast<uintptr_t>(item)));
    }
    void PostAddDownload(tagChannelDownload* record, intptr_t flags) override {
        if (!plat::ui::PostMessage(window.Handle(), WM_MTL_ADD_DOWNLOAD,
                                   reinterpret_cast<plat::ui::WParam>(record), flags)) {
            delete record;
        }
    }
    void PostStatistics(const plat::WString& path) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            statistics.push_back(path);
        }
        if (postTask) {
            postTask->Post(statisticsHost.c_str(), path.c_str());
        }
    }
    std::atomic<uint32_t>& EngineThreadIdSlot(int index) override { return slots[index & 1]; }

    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    std::vector<plat::WString> Statistics() {
        std::lock_guard<std::mutex> lock(mutex);
        return statistics;
    }
    // The thread posts a new download before it asks for its statistics:
    // waits (real time) until `count` requests were asked for.
    bool WaitForStatistics(size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Statistics().size() < count) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    PostedRecordWindow window;
    std::atomic<uint32_t> slots[2] = {0, 0};

private:
    void Note(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<plat::WString> statistics;
    plat::WString statisticsHost;
    std::unique_ptr<CPostTask> postTask;
};
