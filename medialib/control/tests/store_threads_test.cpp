// The store between threads: saves on the window's thread racing loads on
// the engine message thread, and the playlist enumeration against a window
// thread that takes the playlist lock while it adds a playlist.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <thread>

#include "fake_store_owner.h"
#include "mls/settings/setting.h"

namespace {

using namespace mlc_test;

plat::WString Numbered(const char16_t* prefix, int n) {
    return prefix + plat::Utf8ToUtf16(std::to_string(n));
}

TEST(StoreThreads, SavesRacingLoadsNeverReplaceAGoodFile) {
    theSetting.Init();
    constexpr int kRounds = 1000;
    constexpr int kKeys = 8;  // keeps the files small: every save rewrites its file
    const plat::WString data = theSetting.m_strDataFolder;
    Write(data + u"\\ChsDownload.xml", StoreFile("Chs", ""));
    size_t media = 0;
    size_t downloads = 0;
    for (int round = 0; round < kRounds; ++round) {
        FakeStoreOwner owner;
        CMediaLibraryStore store(&owner);
        std::latch start(3);
        std::thread window([&] {
            tagLocalMedia record;
            record.path = Numbered(u"C:\\media\\", round % kKeys);
            record.name = Numbered(u"round ", round);
            tagChannelDownload download;
            download.address = Numbered(u"zep://", round % kKeys);
            download.percent = static_cast<float>(round % 100);
            start.arrive_and_wait();
            store.SaveLocalMedia(&record);
            store.SaveDownload(&download);
        });
        std::thread engine([&] {
            start.arrive_and_wait();
            store.LoadDownloads();
            store.LoadLocalMedia();
        });
        start.arrive_and_wait();
        window.join();
        engine.join();

        ASSERT_EQ(store.m_nLocalMediaState.load(), CMediaLibraryStore::kLoaded) << round;
        ASSERT_EQ(store.m_nDownloadsState.load(), CMediaLibraryStore::kLoaded) << round;
        ASSERT_FALSE(Exists(data + u"\\LocalMedia.xml.bad")) << round;
        ASSERT_FALSE(Exists(data + u"\\ChsDownload.xml.bad")) << round;
        // A load sees the file before or after the save, never less.
        ASSERT_GE(owner.media_.size(), media) << round;
        ASSERT_GE(owner.downloads_.size(), downloads) << round;
        media = owner.media_.size();
        downloads = owner.downloads_.size();
    }
    EXPECT_EQ(media, static_cast<size_t>(kKeys));
    EXPECT_EQ(downloads, static_cast<size_t>(kKeys));
}

// A tree window on a thread of its own: AddPlaylist is sent to it and waits,
// and its handler takes the playlist lock, as the tree's does.
class WindowThreadOwner : public FakeStoreOwner {
public:
    WindowThreadOwner() : window_([this] { Run(); }) {}
    ~WindowThreadOwner() {
        Send(nullptr);
        window_.join();
    }

    void AddPlaylist(tagPlaylist* playlist, int32_t code) override {
        Send([=, this] { FakeStoreOwner::AddPlaylist(playlist, code); });
    }

private:
    // Runs `job` on the window thread and waits for it; an empty job ends
    // the thread.
    void Send(std::function<void()> job) {
        std::packaged_task<void()> task([job] {
            if (job) {
                job();
            }
        });
        auto done = task.get_future();
        {
            std::lock_guard<std::mutex> hold(mutex_);
            jobs_.emplace_back(std::move(task), !job);
        }
        wake_.notify_one();
        done.wait();
    }

    void Run() {
        for (;;) {
            std::unique_lock<std::mutex> hold(mutex_);
            wake_.wait(hold, [this] { return !jobs_.empty(); });
            auto [task, last] = std::move(jobs_.front());
            jobs_.pop_front();
            hold.unlock();
            task();
            if (last) {
                return;
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::packaged_task<void()>, bool>> jobs_;
    std::thread window_;
};

TEST(StoreThreads, EnumerationDoesNotHoldThePlaylistLockWhileTheWindowAdds) {
    theSetting.Init();
    WindowThreadOwner owner;
    CMediaLibraryStore store(&owner);
    owner.store = &store;
    // An empty folder: the default playlist is added on the window thread.
    std::promise<void> finished;
    auto done = finished.get_future();
    std::thread engine([&] {
        store.LoadPlaylists(1, 1);
        finished.set_value();
    });
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::fprintf(stderr,
                     "watchdog: the enumeration and the window thread wait for each other\n");
        std::_Exit(EXIT_FAILURE);  // the two threads can never be joined
    }
    engine.join();
    EXPECT_EQ(owner.added_, (std::vector<std::pair<plat::WString, int32_t>>{{u"默认播放列表", 7}}));
    EXPECT_TRUE(Exists(store.m_strPlaylistFolder + u"\\默认播放列表.xml"));
    ASSERT_EQ(owner.loadRequests_.size(), 1u);
}

}  // namespace
