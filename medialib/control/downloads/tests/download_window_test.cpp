// The download rows in the real tree window: the control in a container of
// the test's own, with a player window and a vendor list window that log
// every data copy, and the stand-in engine reporting downloads through the
// engine message thread as the vendor's engine does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "engine_block_bytes.h"
#include "in_place_control.h"
#include "mlc/reelbox_ctrl.h"
#include "mls/settings/profile_write.h"
#include "mls/settings/setting.h"
#include "mlsv/engine/engine_messages.h"
#include "platform/com/apartment.h"
#include "platform/com/control_site.h"
#include "platform/multibyte.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "vod_standin_library.h"

using namespace plat;

namespace {

// Data copies received by the host's two windows: "player 2924 1234".
std::vector<std::string>& CopyLog() {
    static std::vector<std::string> log;
    return log;
}
ui::Hwnd g_player{};

ui::LResult LoggingProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                        ui::LParam lParam) {
    if (message == ui::WM_COPYDATA) {
        const auto* copy = reinterpret_cast<const ui::CopyData*>(lParam);
        std::string line =
            std::string(hwnd == g_player ? "player " : "list ") + std::to_string(copy->data);
        if (copy->size > 1 && copy->bytes != nullptr) {
            line += " " +
                    AnsiToUtf8(std::string(static_cast<const char*>(copy->bytes), copy->size - 1));
        }
        CopyLog().push_back(line);
        return 1;
    }
    return ui::DefWindowProc(hwnd, message, wParam, lParam);
}

// The engine's new-download block (1075, 1076) for a download into C:\Down.
std::string DownloadBlock(const std::u16string& address, const std::u16string& name) {
    return engine_test::DownloadBlock(engine_test::NamedDownload(address, name, "C:\\Down"));
}

std::string ProgressBlock(const std::u16string& address, float percent, bool finished) {
    return engine_test::ProgressBlock(engine_test::EngineText(address), "", percent, 256,
                                      finished ? 1 : 0);
}

class DownloadWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(com::CoInitialize(), S_OK);
        theSetting.Init();
        WriteProfileString(u"Hosts", u"StatisticsHost", u"127.0.0.1:9", u"Reelbox.ini");
        RegisterVodEngine("vodengine.dll");
        ui::WindowClassOptions logging;
        logging.name = "DownloadTestHostWindow";
        logging.procedure = &LoggingProc;
        ui::RegisterClass(logging);
        ui::CreateWindowOptions window;
        window.className = "DownloadTestHostWindow";
        player_ = g_player = ui::CreateWindowEx(window);
        list_ = ui::CreateWindowEx(window);
        const HResult activated = host_.Activate();
        container_ = host_.container;
        control_ = host_.control;
        site_ = host_.site;
        ASSERT_EQ(activated, S_OK);
        control_->SetPlayerWnd(player_);
        control_->SetTessalyWnd(list_);
        Pump();
        CopyLog().clear();
    }
    void TearDown() override {
        host_.Close();
        for (ui::Hwnd window : {player_, list_}) {
            ui::DestroyWindow(window);
        }
        com::CoUninitialize();
    }
    static void Pump() { InPlaceControl::Pump(); }
    // Runs the window's messages until `done` holds (5 s at most).
    static bool PumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1000; ++i) {
            Pump();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    CMediaTreeList& Tree() { return control_->GetTree(); }
    std::vector<std::u16string> Rows(HTREELISTITEM group) {
        std::vector<std::u16string> rows;
        for (HTREELISTITEM child = Tree().GetChildItem(group); child != nullptr;
             child = Tree().GetNextSiblingItem(child)) {
            rows.emplace_back(child->strText.GetString());
        }
        return rows;
    }
    bool Logged(const std::string& line) {
        return std::find(CopyLog().begin(), CopyLog().end(), line) != CopyLog().end();
    }

    ui::Hwnd container_{}, player_{}, list_{};
    InPlaceControl host_;
    CReelboxCtrl* control_ = nullptr;
    com::ControlSite* site_ = nullptr;
};

TEST_F(DownloadWindow, TheEngineReportsDownloadsThatStartPlayAndMoveWhenFinished) {
    // The engine learns the message thread at the first engine command.
    ASSERT_TRUE(Tree().Downloads().EnsureEngine());
    VodStandin standin(Tree().Downloads().Engine().api);
    ASSERT_TRUE(standin.Ok());
    const std::string tid = std::to_string(Tree().GetEngineThreadIdValue());
    ASSERT_TRUE(standin.waitFor(("SetParamEx(1,BtMsgTID," + tid + ")").c_str(), 5000));

    // 1075 with a non-zero lParam: a new row, started, the list window told.
    const std::string yi = DownloadBlock(u"bt://demo/yi", u"电影乙");
    ASSERT_TRUE(standin.send(TM_ENGINE_NEW_TASK, yi.data(), yi.size(), 1));
    ASSERT_TRUE(PumpUntil([&] { return Rows(Tree().m_hDownloadingItem).size() == 1; }));
    EXPECT_EQ(Rows(Tree().m_hDownloadingItem), std::vector<std::u16string>{u"电影乙"});
    EXPECT_TRUE(Tree().IsItemExpanded(Tree().m_hMyDownloadsItem));
    EXPECT_TRUE(Logged("list 2925"));
    // The engine's log is in the ANSI code page, as its commands are.
    const std::string start = engine_test::EngineText(
        u"PlayURL(1,bt://demo/yi?URLAction=51&SaveDir=C:\\Down&SaveFileName=电影乙.rmvb,0)");
    ASSERT_TRUE(standin.waitFor(start.c_str(), 5000)) << standin.Log();

    // 1076: plays at once; the player learns the engine thread first.
    CopyLog().clear();
    const std::string bing = DownloadBlock(u"bt://demo/bing", u"电影丙");
    ASSERT_TRUE(standin.send(TM_ENGINE_NEW_PLAY_TASK, bing.data(), bing.size(), 0));
    ASSERT_TRUE(PumpUntil([&] { return Rows(Tree().m_hDownloadingItem).size() == 2; }));
    const std::vector<std::string> played = {
        "player 2924 " + tid,
        "player 2225 bt://demo/bing?URLAction=55&SaveDir=C:\\Down&SaveFileName=电影丙.rmvb",
        "player 2226"};
    EXPECT_EQ(CopyLog(), played);
    HTREELISTITEM bingRow =
        Tree().GetNextSiblingItem(Tree().GetChildItem(Tree().m_hDownloadingItem));
    auto* bingRecord = static_cast<tagChannelDownload*>(Tree().GetNodeData(bingRow)->record);
    EXPECT_EQ(bingRecord->state, kDownloadPlaying);
    EXPECT_TRUE(Tree().HasCurrentDownload());

    // Progress to 100 % with the finished flag moves the played row.
    const std::string done = ProgressBlock(u"BT://DEMO/BING", 100, true);
    ASSERT_TRUE(standin.send(TM_ENGINE_PROGRESS, done.data(), done.size(), 0));
    ASSERT_TRUE(PumpUntil([&] { return Rows(Tree().m_hDownloadedItem).size() == 1; }));
    EXPECT_EQ(Rows(Tree().m_hDownloadedItem), std::vector<std::u16string>{u"电影丙"});
    EXPECT_EQ(Rows(Tree().m_hDownloadingItem), std::vector<std::u16string>{u"电影乙"});
    EXPECT_EQ(bingRecord->state, kDownloadFinished | kDownloadPlaying);
    EXPECT_TRUE(Tree().IsItemExpanded(Tree().m_hDownloadedItem));

    // The host's reset stops the played download and tells the player.
    CopyLog().clear();
    control_->GetTree().StopCurrentDownload();
    EXPECT_EQ(bingRecord->state, kDownloadFinished | kDownloadStopped);
    EXPECT_EQ(CopyLog(), std::vector<std::string>{"player 2227"});
}

}  // namespace
