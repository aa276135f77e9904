// Records arriving from four threads at once, with duplicates and letter
// case variants, while the window thread places them: each path once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fake_local_tree.h"

using namespace mlc_local;
using namespace mlc_local_test;

TEST(LocalThreads, EachPathEntersTheTreeOnce) {
    FakeLocalTree tree;
    CLocalMediaLibrary library(tree);
    constexpr int kThreads = 4;
    constexpr int kAdds = 1000;
    constexpr int kPaths = 300;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kAdds; ++i) {
                // Because 7 and 300 share no factor and each thread makes 1000 adds, each thread
                // reaches all 300 indexes, so the same path arrives from several threads.
                const int n = (i * 7 + t * 13) % kPaths;
                plat::WString path =
                    u"C:\\Media\\Film" + plat::Utf8ToUtf16(std::to_string(n)) + u".avi";
                // Every third add spells the same path in a different letter case, and it has to
                // count as the path already seen.
                if ((i + t) % 3 == 0) {
                    path = u"c:\\MEDIA\\film" + plat::Utf8ToUtf16(std::to_string(n)) + u".AVI";
                }
                const plat::WString genera = n % 2 == 0 ? u"Films" : u"Series";
                library.AddLocalMedia(
                    Media(genera, u"f" + plat::Utf8ToUtf16(std::to_string(n)), path), 1);
                bool visited = false;
                // Reads the categories while the other threads are still adding.
                library.VisitCategories([&](const plat::WString&) { return visited = true; });
            }
            --running;
        });
    }
    // The test thread stands in for the window thread and places queued records until every worker
    // has finished.
    while (running.load() > 0) {
        tree.Deliver(library);
        std::this_thread::yield();
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // One more delivery takes the records queued after the last pass of the loop.
    tree.Deliver(library);
    EXPECT_EQ(library.PathCount(), static_cast<size_t>(kPaths));
    size_t files = 0;
    for (const auto& category : tree.local->children) {
        files += category->children.size();
    }
    // Each of the 300 paths sits in exactly one category row.
    EXPECT_EQ(files, static_cast<size_t>(kPaths));
}
