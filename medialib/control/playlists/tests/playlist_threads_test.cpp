// Two seconds of the engine thread enumerating and adding playlists while
// the window's thread makes, renames and deletes them. Adding waits for the
// window; the window takes the playlist lock: neither may wait for the
// other. A watchdog ends the run when they do.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "fake_branch_window.h"
#include "mlc/playlist_branch.h"

namespace {

using namespace mlc_test;
using Clock = std::chrono::steady_clock;

// The window's message queue: sends from other threads wait for their turn.
class WindowQueue {
public:
    bool Send(std::function<void()> work) {
        if (std::this_thread::get_id() == windowThread) {
            work();
            return true;
        }
        std::packaged_task<void()> task(std::move(work));
        auto done = task.get_future();
        {
            std::lock_guard<std::mutex> hold(mutex_);
            queue_.push_back(std::move(task));
        }
        ready_.notify_one();
        done.wait();
        return true;
    }
    void RunPending() {
        std::deque<std::packaged_task<void()>> work;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            work.swap(queue_);
        }
        for (auto& task : work) {
            task();
        }
    }

    std::thread::id windowThread;

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::packaged_task<void()>> queue_;
};

TEST(PlaylistThreads, EnumerationAndAddsNeverBlockTheWindowsNewRenameAndDelete) {
    theSetting.Init();
    FakeBranchWindow window;
    CPlaylistBranch branch(&window);
    window.branch = &branch;
    CMediaLibraryStore store(&window);
    window.store = &store;
    WindowQueue queue;
    window.sendHook = [&](tagMediaItemData* data, int32_t code) {
        return queue.Send([&, data, code] { branch.OnAddPlaylist(data, code); });
    };

    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (!finished && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!finished) {
            std::fprintf(stderr, "playlist threads deadlocked\n");
            std::_Exit(1);
        }
    });

    const auto end = Clock::now() + std::chrono::seconds(2);
    std::atomic<bool> engineDone{false};
    int engineRounds = 0;
    std::thread engine([&] {
        for (int round = 0; Clock::now() < end; ++round, ++engineRounds) {
            store.m_nPlaylistsState = CMediaLibraryStore::kNotLoaded;
            store.LoadPlaylists(round & 1, 1);
            branch.AddPlaylist(
                NewPlaylistRecord(u"Engine " + plat::Utf8ToUtf16(std::to_string(round % 7))),
                kPlaylistFromCategory);
        }
        engineDone = true;
    });

    queue.windowThread = std::this_thread::get_id();
    int windowRounds = 0;
    while (!engineDone) {
        queue.RunPending();
        if (Clock::now() < end) {
            ++windowRounds;
            branch.OnPlaylistCommand(0x30001, window.PlaylistsNode());
            const MediaTreeItem made = window.renames.back().first;
            branch.OnRenamePlaylist(
                made, new plat::WString(u"Window " +
                                        plat::Utf8ToUtf16(std::to_string(windowRounds % 5))));
            // Every other round deletes the oldest list that is not the default.
            const auto nodes = branch.PlaylistNodes();
            if (windowRounds % 2 == 0 && nodes.size() > 1) {
                branch.DeletePlaylist(nodes[1].item, false);
            }
        }
    }
    engine.join();
    queue.RunPending();
    finished = true;
    watchdog.join();

    EXPECT_GT(engineRounds, 0);
    EXPECT_GT(windowRounds, 0);
    // The map and the tree agree.
    EXPECT_EQ(branch.PlaylistNodes().size(), window.Texts(window.PlaylistsNode()).size());
}

}  // namespace
