// Opening the upload dialog: the login request without a user, the limit
// of ten queue rows, and the dialog's place and known files (the stand-in
// ClipSender.dll logs its calls).
#include <filesystem>
#include <fstream>

#include "branch_fixture.h"
#include "mlsv/uservideo/user_video_libraries.h"
#include "platform/ui/message_ids.h"
#include "platform/ui/metrics.h"
#include "uservideo_standin/standin_files.h"

namespace {

// The host's player window: keeps every data-copy message.
class PlayerWindow : public plat::fw::CWnd {
public:
    // One received copy: its numeric code, the bytes copied out at once so they can still be read
    // after the send returns, and the sender's handle taken from wParam.
    struct Copy {
        uintptr_t code;
        std::vector<uint8_t> bytes;
        plat::ui::WParam from;
    };
    std::vector<Copy> copies;

protected:
    plat::fw::LRESULT WindowProc(plat::fw::UINT message, plat::fw::WPARAM wParam,
                                 plat::fw::LPARAM lParam) override {
        if (message == plat::ui::WM_COPYDATA) {
            const auto* copy = reinterpret_cast<const plat::ui::CopyData*>(lParam);
            const auto* bytes = static_cast<const uint8_t*>(copy->bytes);
            copies.push_back({copy->data, std::vector<uint8_t>(bytes, bytes + copy->size), wParam});
            // Returning 1 reports the copy as handled; every other message goes on to the base
            // window procedure.
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class UploadDialogGate : public BranchTest {
protected:
    void SetUp() override {
        BranchTest::SetUp();
        // The player is placed at (100, 50) with size 600 x 400, so its centre is (400, 250), the
        // value used once it is shown.
        ASSERT_TRUE(player_window_.CreateEx(0, nullptr, u"Player", plat::ui::WS_POPUP, 100, 50,
                                            600, 400, plat::fw::HWND{}, 0));
        // Points the branch at this window, so login requests and dialog placement both use it.
        host_.player = player_window_.GetSafeHwnd();
        std::filesystem::remove(Log());
        ASSERT_TRUE(theUploadDialogApi.Load());
    }
    void TearDown() override {
        // The dialog API is unloaded before the player window is destroyed, reversing the order of
        // SetUp.
        theUploadDialogApi.Unload();
        player_window_.DestroyWindow();
        BranchTest::TearDown();
    }
    static std::string Log() { return uservideo_standin::StandinFolder("clipsender") + "/log"; }
    // Reads the log one line per call; with no log file the result is empty.
    static std::vector<std::string> Calls() {
        std::vector<std::string> lines;
        std::ifstream in(Log());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    PlayerWindow player_window_;
};

TEST_F(UploadDialogGate, NobodyLoggedInAsksThePlayerForALogin) {
    branch_->ShowUploadDialog();
    ASSERT_EQ(player_window_.copies.size(), 1u);
    // With nobody logged in, the only effect is one copy with code 2245 and a single zero byte
    // sent from the tree window; the dialog library is never called.
    EXPECT_EQ(player_window_.copies[0].code, 2245u);
    EXPECT_EQ(player_window_.copies[0].bytes, std::vector<uint8_t>{0});
    EXPECT_EQ(player_window_.copies[0].from, host_.GetTreeWindow().value);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(UploadDialogGate, TenQueueRowsGiveTheLimitMessage) {
    LogIn();
    std::vector<tagUploadFileEntry> entries;
    for (int i = 0; i < 9; ++i) {
        entries.push_back(Entry(u"C:\\v\\" + plat::Utf8ToUtf16(std::to_string(i)) + u".avi", 0x2));
    }
    List(entries);
    // The finished entry counts toward the dialog's known files: nine queue paths plus this one
    // give count=10.
    UGCSpace::UploadCompleteEntity done;
    done.m_uploadId = 77;
    done.SetFilePath(u"C:\\v\\done.avi");
    branch_->UploadCompleteList().Add(done);

    // Nine rows, the player hidden: the dialog at the work area's centre
    // less (200, 263), with the nine queue paths and the finished one.
    branch_->ShowUploadDialog();
    plat::ui::Rect work;
    ASSERT_TRUE(plat::ui::SystemParametersInfo(plat::ui::SPI_GETWORKAREA, 0, &work));
    // The player is still hidden, so the dialog is placed from the work area's centre: x = centre
    // x - 200, y = centre y - 263.
    const int x = (work.left + work.right) / 2 - 200;
    const int y = (work.top + work.bottom) / 2 - 263;
    auto calls = Calls();
    ASSERT_GE(calls.size(), 11u);
    EXPECT_EQ(calls[0], "ShowUploadDialog user=u1 x=" + std::to_string(x) + " y=" +
                            std::to_string(y) + " count=10");
    // The paths follow the header line, queue rows first in list order and the finished file last
    // at index 10.
    EXPECT_EQ(calls[1], "path C:\\v\\0.avi");
    EXPECT_EQ(calls[10], "path C:\\v\\done.avi");

    // The player shown: its own centre.
    player_window_.ShowWindow(static_cast<int>(plat::ui::SW_SHOW));
    branch_->ShowUploadDialog();
    calls = Calls();
    // Once the player is shown its centre (400, 250) is used instead: x = 400 - 200 = 200, y = 250
    // - 263 = -13.
    EXPECT_EQ(calls[11], "ShowUploadDialog user=u1 x=" + std::to_string(400 - 200) +
                             " y=" + std::to_string(250 - 263) + " count=10");

    // The tenth row: the message box instead.
    List({Entry(u"C:\\v\\9.avi", 0x6)});
    branch_->ShowUploadDialog();
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, u"上传队列中最多只能添加10条任务，请稍等。");
    EXPECT_EQ(host_.boxes[0].caption, u"提示");
    EXPECT_EQ(Calls().size(), calls.size());
}

}  // namespace
