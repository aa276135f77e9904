// Service threads change and read the tree list while its window lays out,
// paints and hit-tests: every call stays safe on items another thread
// deletes (AddressSanitizer and ThreadSanitizer watch).
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "tree_list_fixture.h"

namespace {

using mls_test::Pump;
using mls_test::TreeListWindowTest;
namespace ui = plat::ui;

class TreeListThreads : public TreeListWindowTest {};

TEST_F(TreeListThreads, FourThreadsChangeItemsWhileTheWindowPaints) {
    auto* root = list_.InsertItem(u"root", nullptr, nullptr, nullptr, TRUE, FALSE);
    list_.SetShowRoot(FALSE);
    std::vector<tagTreeListItem*> groups;
    for (int i = 0; i < 4; ++i) {
        groups.push_back(list_.InsertItem(u"group", nullptr, root, nullptr, TRUE, FALSE));
    }
    // With single-branch expansion off, expanding one group leaves the other groups as they are.
    list_.SetSingleExpand(FALSE);
    list_.Expand(root, FALSE);
    list_.Refresh();

    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            // Each thread seeds its generator with its index, so its own sequence repeats from run
            // to run. The interleaving of the threads does not.
            std::mt19937 random(static_cast<unsigned>(t));
            std::vector<tagTreeListItem*> mine;
            // Each thread uses its own row of 64 slots, so data pointers never collide across
            // threads but often repeat within one.
            static int data[4][64];
            for (int round = 0; round < 300; ++round) {
                const int slot = static_cast<int>(random() % 64);
                auto* item = list_.InsertItem(u"file", &data[t][slot], groups[t], nullptr, TRUE,
                                              random() % 4 == 0);
                mine.push_back(item);
                list_.Expand(groups[t], random() % 8 == 0);
                // Reads on items that may be gone by now.
                auto* any = mine[random() % mine.size()];
                list_.GetItemData(any);
                list_.SetItemText(any, u"renamed", FALSE);
                list_.FindItemByData(&data[t][slot]);
                list_.IsItemInView(any);
                list_.SelectItem(any, random() % 2);
                if (random() % 3 == 0) {
                    auto* victim = mine[random() % mine.size()];
                    list_.DeleteItem(victim, random() % 2);
                }
                // Four threads of 300 rounds each make 1200 rounds in all.
                ++rounds;
            }
            // Some of these items are already deleted, and those calls change nothing.
            for (auto* item : mine) {
                list_.DeleteItem(item, FALSE);
            }
        });
    }
    // The window's thread meanwhile paints, hit-tests and moves the mouse.
    int y = 0;
    // The window's thread keeps painting until every round is done. Pump also handles the
    // refreshes that the workers post.
    while (rounds < 1200) {
        list_.RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_UPDATENOW);
        y = (y + 7) % 200;
        list_.SendMessage(ui::WM_MOUSEMOVE, 0, ui::MakeLParam(10, static_cast<uint16_t>(y)));
        list_.HitTest(CPoint(10, y));
        Pump();
    }
    for (auto& w : workers) {
        w.join();
    }
    Pump();
    // The final Refresh runs on the window's thread after the joins, so the rows come from the
    // tree as it stands.
    list_.Refresh();
    // Only the four groups remain as rows, with the root hidden, and the map holds them plus the
    // root. Every data item is gone, so the data map is empty.
    EXPECT_EQ(list_.Rows().size(), 4u);
    EXPECT_EQ(list_.MapSize(), 5u);
    EXPECT_EQ(list_.DataMapSize(), 0u);
}

}  // namespace
