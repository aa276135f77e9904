// Data exchange: the per-user clipboard between processes and its holder,
// checked global blocks, drags inside the process, and dropped files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/folders.h"
#include "platform/framework/framework.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// Runs the program at VXT_CLIPBOARD_PEER through the shell and returns its standard output. The
// optional status receives pclose's result, or -1 when popen fails.
std::string RunPeer(const std::string& args, int* status = nullptr) {
    const std::string command = std::string(VXT_CLIPBOARD_PEER) + " " + args;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    const int rc = pipe != nullptr ? pclose(pipe) : -1;
    if (status != nullptr) {
        *status = rc;
    }
    return out;
}

TEST(ClipboardTest, TextAndRegisteredFormatsPassBetweenProcesses) {
    // Registered in another order than the peer does: the numbers differ,
    // the names match.
    const uint32_t custom = ui::RegisterClipboardFormat("cf_treelistitem");
    EXPECT_GE(custom, ui::kFirstRegisteredFormat);
    EXPECT_EQ(ui::RegisterClipboardFormat("CF_TREELISTITEM"), custom);
    EXPECT_EQ(ui::RegisterClipboardFormat(""), 0u);

    int status = -1;
    RunPeer("set 'http://example.invalid/v?id=7'", &status);
    // The peer must exit with status 0 before the clipboard is read. It stores the text and a
    // four-byte value under the custom name.
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(ui::IsClipboardFormatAvailable(ui::CF_UNICODETEXT));
    EXPECT_TRUE(ui::IsClipboardFormatAvailable(custom));
    EXPECT_EQ(ui::GetClipboardText(ui::kNoWindow),
              std::u16string(u"http://example.invalid/v?id=7"));
    ASSERT_TRUE(ui::OpenClipboard(ui::kNoWindow));
    const HGLOBAL block = ui::GetClipboardData(custom);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(ui::GlobalSize(block), 4u);
    uint32_t marker = 0;
    std::memcpy(&marker, ui::GlobalLock(block), 4);
    EXPECT_EQ(marker, 0xC0FFEEu);
    EXPECT_TRUE(ui::CloseClipboard());
    EXPECT_EQ(ui::GlobalLock(block), nullptr);  // the clipboard's block went with it

    // And back: the peer reads what this process put.
    ASSERT_TRUE(ui::SetClipboardText(ui::kNoWindow, u"copied here"));
    EXPECT_EQ(RunPeer("get"), "copied here");

    // The file is the user's alone.
    const auto perms =
        std::filesystem::status(plat::NativeRuntimeFolder() + "/clipboard").permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(ClipboardTest, OpeningFailsWhileAnotherHoldsIt) {
    const std::string marker = plat::NativeTempFolder() + "/clipboard-held";
    // Removed first so that the wait below sees only the file the peer creates.
    std::filesystem::remove(marker);
    // RunPeer blocks until the peer exits, so it runs on a thread while the main thread checks the
    // clipboard.
    std::thread holder([&] { RunPeer("hold " + marker + " 800"); });
    // Polls at most 400 times at 10 ms each. The marker's appearance is taken as the sign that the
    // peer holds the clipboard.
    for (int i = 0; i < 400 && !std::filesystem::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(marker));
    EXPECT_FALSE(ui::OpenClipboard(ui::kNoWindow));
    EXPECT_EQ(ui::GetLastError(), ui::kErrorAccessDenied);
    EXPECT_FALSE(ui::GetClipboardText(ui::kNoWindow).has_value());
    // After join the peer has exited, so the clipboard can be opened again.
    holder.join();
    ASSERT_TRUE(ui::OpenClipboard(ui::kNoWindow));
    // Within one process a second opener is refused too.
    EXPECT_FALSE(ui::OpenClipboard(ui::kNoWindow));
    EXPECT_TRUE(ui::CloseClipboard());
    // A second close fails because nothing is open any more.
    EXPECT_FALSE(ui::CloseClipboard());
}

TEST(ClipboardTest, BadBlocksAndADamagedFileFailCleanly) {
    const HGLOBAL block = ui::GlobalAlloc(ui::GHND, 16);
    ASSERT_NE(block, nullptr);
    // A successful free returns nullptr. After that, lock and size treat the handle as dead, and a
    // second free returns the handle itself to show the failure.
    EXPECT_EQ(ui::GlobalFree(block), nullptr);
    EXPECT_EQ(ui::GlobalLock(block), nullptr);
    EXPECT_EQ(ui::GlobalSize(block), 0u);
    EXPECT_EQ(ui::GlobalFree(block), block);  // freed twice: refused
    EXPECT_EQ(ui::GlobalLock(reinterpret_cast<HGLOBAL>(uintptr_t{12345})), nullptr);

    ASSERT_TRUE(ui::OpenClipboard(ui::kNoWindow));
    // A freed block is refused as clipboard data.
    EXPECT_EQ(ui::SetClipboardData(ui::CF_UNICODETEXT, block), nullptr);
    const HGLOBAL spare = ui::GlobalAlloc(0, 1);
    // A live block is refused too when its format number was never registered.
    EXPECT_EQ(ui::SetClipboardData(0xC999, spare), nullptr);  // never registered
    ui::GlobalFree(spare);
    ui::CloseClipboard();
    EXPECT_EQ(ui::SetClipboardData(ui::CF_UNICODETEXT, spare), nullptr);  // not open (and freed)

    // Replaces the clipboard file with bytes the reader does not accept. Readers must report no
    // text, and a later write must replace the whole file.
    std::ofstream(plat::NativeRuntimeFolder() + "/clipboard", std::ios::binary | std::ios::trunc)
        << "VXCLIP1\n\x05\x00\x00\x00\x0D\x00\x00\x00\x00\x00\xFF\xFF\xFF\x7F";
    EXPECT_FALSE(ui::IsClipboardFormatAvailable(ui::CF_UNICODETEXT));
    EXPECT_FALSE(ui::GetClipboardText(ui::kNoWindow).has_value());
    EXPECT_TRUE(ui::SetClipboardText(ui::kNoWindow, u"after"));  // written over
    EXPECT_EQ(ui::GetClipboardText(ui::kNoWindow), std::u16string(u"after"));
}

// ---------------------------------------------------------------------------
// Drags

std::vector<std::string> g_events;
// Registered in DragTest::SetUp. Both the source and the target use it to agree on the dragged
// format.
UINT g_format = 0;

class CTargetWnd;

class CDropRecorder : public COleDropTarget {
public:
    // p is in the target's client coordinates: screen x 350 minus the target's left edge of 300
    // gives 50.
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint p) override {
        g_events.push_back("enter " + std::to_string(p.x));
        return data->IsDataAvailable(static_cast<CLIPFORMAT>(g_format)) ? DROPEFFECT_MOVE
                                                                        : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) override {
        g_events.push_back("over");
        return data->IsDataAvailable(static_cast<CLIPFORMAT>(g_format)) ? DROPEFFECT_MOVE
                                                                        : DROPEFFECT_NONE;
    }
    void OnDragLeave(CWnd*) override { g_events.push_back("leave"); }
    // GetGlobalData hands over a copy, which this handler frees. The tests expect the logged
    // effect to read 2 for DROPEFFECT_MOVE.
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint) override {
        const HGLOBAL copy = data->GetGlobalData(static_cast<CLIPFORMAT>(g_format));
        uint32_t value = 0;
        if (copy != nullptr && ui::GlobalSize(copy) == 4) {
            std::memcpy(&value, ui::GlobalLock(copy), 4);
        }
        ui::GlobalFree(copy);  // a copy the target frees
        g_events.push_back("drop " + std::to_string(value) + " " + std::to_string(effect));
        return TRUE;
    }
};

class CSourceWnd : public CWnd {
public:
    // 0xFF means no drag was started. Otherwise it holds what DoDragDrop returned.
    DROPEFFECT result = 0xFF;
    void OnLButtonDown(UINT, CPoint) {
        COleDataSource source;
        const uint32_t item = 77;
        source.CacheGlobalData(static_cast<CLIPFORMAT>(g_format), ui::GlobalFromBytes(&item, 4));
        // Blocks until the drop, a cancel, or a release that never left the drag box.
        result = source.DoDragDrop(DROPEFFECT_MOVE);
    }
    // The click test expects this as its only event, which shows that the release still reaches
    // the window when no drag took place.
    void OnLButtonUp(UINT, CPoint) { g_events.push_back("source up"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSourceWnd, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

class DragTest : public ::testing::Test {
protected:
    // The source spans screen x 0-200 and the target 300-500. Only the target is registered for
    // drops.
    void SetUp() override {
        ui::SetScreenSize(ui::Size{800, 600});
        g_events.clear();
        g_format = ui::RegisterClipboardFormat("CF_TREELISTITEM");
        automation_ = ui::LocalAutomation();
        ASSERT_TRUE(source_.CreateEx(0, nullptr, u"Source", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0,
                                     200, 200, HWND{}, 0));
        ASSERT_TRUE(target_.CreateEx(0, nullptr, u"Target", ui::WS_POPUP | ui::WS_VISIBLE, 300, 0,
                                     200, 200, HWND{}, 0));
        ASSERT_TRUE(drop_.Register(&target_));
        ui::SetForegroundWindow(source_.m_hWnd);
    }
    void TearDown() override {
        // Revoked before the windows are destroyed.
        drop_.Revoke();
        source_.DestroyWindow();
        target_.DestroyWindow();
    }
    void Mouse(ui::MouseAction action, int x, int y) {
        ui::MouseInput input;
        input.action = action;
        input.screen = ui::Point{x, y};
        automation_->SendMouse(input);
    }
    static void Pump() {
        MSG msg;
        while (ui::PeekMessage(&msg, HWND{}, 0, 0, ui::PM_REMOVE)) {
            ui::TranslateMessage(msg);
            ui::DispatchMessage(msg);
        }
    }
    std::unique_ptr<ui::Automation> automation_;
    CSourceWnd source_;
    CWnd target_;
    CDropRecorder drop_;
};

TEST_F(DragTest, ADragEntersMovesOverAndDrops) {
    Mouse(ui::MouseAction::Down, 50, 50);
    // Three pixels from the press stays inside the drag box, so no drag starts yet.
    Mouse(ui::MouseAction::Move, 53, 51);   // inside the drag box: nothing yet
    Mouse(ui::MouseAction::Move, 150, 50);  // out of the box, over no target
    Mouse(ui::MouseAction::Move, 350, 60);  // onto the target
    Mouse(ui::MouseAction::Move, 360, 60);
    Mouse(ui::MouseAction::Up, 360, 60);
    Pump();
    EXPECT_EQ(source_.result, DROPEFFECT_MOVE);
    ASSERT_GE(g_events.size(), 3u);
    EXPECT_EQ(g_events.front(), "enter 50");  // client coordinates of the target
    EXPECT_EQ(g_events.back(), "drop 77 2");
    // Once the drag ends it is no longer active, but the last effect is kept.
    EXPECT_EQ(ui::CurrentDragStatus().active, false);
    EXPECT_EQ(ui::CurrentDragStatus().effect, DROPEFFECT_MOVE);
}

TEST_F(DragTest, AClickWithoutMotionDragsNothingAndTheReleaseArrives) {
    Mouse(ui::MouseAction::Down, 50, 50);
    Mouse(ui::MouseAction::Move, 52, 52);
    Mouse(ui::MouseAction::Up, 52, 52);
    Pump();
    EXPECT_EQ(source_.result, DROPEFFECT_NONE);
    EXPECT_EQ(g_events, (std::vector<std::string>{"source up"}));
}

TEST_F(DragTest, EscapeCancelsADragOverTheTarget) {
    Mouse(ui::MouseAction::Down, 50, 50);
    // Enter is reported first, then Escape produces a leave and no drop, and DoDragDrop returns
    // DROPEFFECT_NONE.
    Mouse(ui::MouseAction::Move, 350, 60);
    automation_->PressKey(ui::VK_ESCAPE);
    Mouse(ui::MouseAction::Up, 350, 60);
    Pump();
    EXPECT_EQ(source_.result, DROPEFFECT_NONE);
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.front(), "enter 50");
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "leave"), g_events.end());
    for (const std::string& e : g_events) {
        EXPECT_EQ(e.rfind("drop", 0), std::string::npos);
    }
}

// ---------------------------------------------------------------------------
// Dropped files

class CFileTarget : public CWnd {
public:
    std::vector<std::string> paths;
    std::string truncated;
    CPoint point;
    ui::Hdrop last = 0;
    void OnDropFiles(ui::Hdrop drop) {
        last = drop;
        // The index 0xFFFFFFFF asks for the file count instead of a name.
        const UINT count = ui::DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char16_t buffer[260];
            // With no buffer the call returns the name's length. Filling a 260-character buffer
            // must return the same length.
            const UINT length = ui::DragQueryFileW(drop, i, nullptr, 0);
            EXPECT_EQ(ui::DragQueryFileW(drop, i, buffer, 260), length);
            paths.push_back(plat::Utf16ToUtf8(buffer));
        }
        char small[5];
        // The 5-byte buffer holds four characters and the terminator, so the first path reads back
        // as "C:\M".
        ui::DragQueryFile(drop, 0, small, sizeof small);
        truncated = small;
        ui::Point p;
        // The drop point is given relative to the target: screen 120,120 minus the window's
        // 100,100 gives 20,20.
        ui::DragQueryPoint(drop, &p);
        point = CPoint(p.x, p.y);
        // After DragFinish the handle reads as empty, as the test checks afterwards.
        ui::DragFinish(drop);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFileTarget, CWnd)
ON_WM_DROPFILES()
END_MESSAGE_MAP()

TEST(ShellDropTest, FilesDroppedOnAnAcceptingWindow) {
    ui::SetScreenSize(ui::Size{800, 600});
    CFileTarget target;
    ASSERT_TRUE(target.CreateEx(0, nullptr, u"Files", ui::WS_POPUP | ui::WS_VISIBLE, 100, 100, 200,
                                200, HWND{}, 0));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, u"", ui::WS_VISIBLE, RECT{10, 10, 60, 60}, &target, 3));
    const std::vector<std::string> paths = {"C:\\Music\\one.mp3", "C:\\Music\\two songs.wma"};
    // DropFiles returns false when no window at the point accepts files.
    EXPECT_FALSE(ui::DropFiles(ui::Point{120, 120}, paths));  // not accepting yet
    ASSERT_TRUE(ui::DragAcceptFiles(target.m_hWnd, true));
    // Dropped on the child: its accepting parent gets them.
    EXPECT_TRUE(ui::DropFiles(ui::Point{120, 120}, paths));
    MSG msg;
    while (ui::PeekMessage(&msg, HWND{}, 0, 0, ui::PM_REMOVE)) {
        ui::DispatchMessage(msg);
    }
    EXPECT_EQ(target.paths, paths);
    EXPECT_EQ(target.truncated, "C:\\M");
    EXPECT_EQ(target.point, CPoint(20, 20));
    // A finished drop handle reads as nothing.
    EXPECT_EQ(ui::DragQueryFile(target.last, 0xFFFFFFFF, nullptr, 0), 0u);
    child.DestroyWindow();
    target.DestroyWindow();
}

}  // namespace
