// The exports called from several host threads at once: the message table
// answers the same all through a rebuild, and a language file loaded from
// another thread while a view runs is loaded on the view's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "deck_test_support.h"
#include "host_scenario.h"
#include "platform/library.h"
#include "platform/ui/message_ids.h"
#include "player/deck_exports.h"

namespace {

namespace ui = plat::ui;

TEST(ExportsThreads, TheMessageTableAnswersTheSameWhileItIsRebuilt) {
    const plat::LibraryHandle library = plat::LoadLibrary(BinFolder() + "/Tunedeck.dll");
    ASSERT_NE(library, nullptr);
    const auto rebuild =
        reinterpret_cast<DeckInitFn>(plat::GetProcAddress(library, "TunedeckInitMsgVctor"));
    const auto isMsg =
        reinterpret_cast<DeckIsMsgFn>(plat::GetProcAddress(library, "isTunedeckMsg"));
    ASSERT_NE(rebuild, nullptr);
    ASSERT_NE(isMsg, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> askers;
    for (int i = 0; i < 3; ++i) {
        askers.emplace_back([&] {
            while (!stop.load()) {
                if (isMsg(0, ui::WM_KEYDOWN, 13) != 1 || isMsg(0, ui::WM_SYSKEYDOWN, 87) != 1 ||
                    isMsg(0, ui::WM_MOUSEMOVE, 7) != 1 || isMsg(0, ui::WM_KEYDOWN, 72) != 0) {
                    ++wrong;
                }
            }
        });
    }
    for (int i = 0; i < 20000; ++i) {
        rebuild();
    }
    stop = true;
    for (std::thread& asker : askers) {
        asker.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    plat::FreeLibrary(library);
}

TEST_F(HostScenario, ALanguageFileLoadedFromAnotherThreadWhileAViewRuns) {
    const std::string strings = (root_ / "more-strings.xml").string();
    std::ofstream(strings) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<strings><string id=\"9001\">more</string></strings>\n";
    Tell("call TunedeckShow main news http://vod.example/v?dur=100");
    Expect("isTunedeckPlaying", 1);
    for (int round = 1; round <= 3; ++round) {
        Tell("call-thread TunedeckSetLocalizeStringPath " + strings);
        EXPECT_TRUE(WaitLogged("result TunedeckSetLocalizeStringPath 0", round)) << HostLog();
    }
    Expect("isTunedeckVisible", 1);
    Tell("call-thread TunedeckDestroy");
    ASSERT_TRUE(WaitLogged("result TunedeckShow 0")) << HostLog();
    // Without a view the load is done on the caller's thread.
    Tell("call-thread TunedeckSetLocalizeStringPath " + strings);
    EXPECT_TRUE(WaitLogged("result TunedeckSetLocalizeStringPath 0", 4)) << HostLog();
}

}  // namespace
