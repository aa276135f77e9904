// Automation: prompts answered in this process and in another one, keys and
// mouse reaching the focused window, and unattended runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "helpers/peer.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "platform/ui/image.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "prompts.h"
#include "saved_environment.h"

namespace {

using namespace plat::ui;

// Snapshots and saved pictures go under the directory that VXT_ROOT names, or under /tmp when it
// is unset.
std::string Root() {
    const char* root = std::getenv("VXT_ROOT");
    return root != nullptr ? root : "/tmp";
}

// Runs a message box on its own thread.
class BoxThread {
public:
    // The thread starts in the initialiser list and writes result_. result_ is declared before
    // thread_, so it already holds -1 when the thread begins.
    explicit BoxThread(MessageBoxOptions options)
        : thread_([this, options] { result_ = MessageBox(options); }) {}
    // Joins only when Result was not called, because destroying a joinable std::thread calls
    // std::terminate.
    ~BoxThread() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // Call this at most once. The join orders the read after the box thread's write, and a second
    // join on the finished thread throws.
    int Result() {
        thread_.join();
        return result_;
    }

private:
    // Keeps -1 until the box returns its answer.
    std::atomic<int> result_{-1};
    std::thread thread_;
};

// Polls ListPrompts every 10 ms until timeoutMs runs out, which is 10 s by default, and returns
// the first prompt listed, or nullopt on timeout.
std::optional<PromptInfo> WaitForPrompt(plat::ui::Automation& a, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        auto prompts = a.ListPrompts();
        // In this process a prompt counts only once its window is visible, so keys and clicks sent
        // next reach a shown box.
        if (!prompts.empty() && IsWindowVisible(prompts[0].window)) {
            return prompts[0];
        }
        // When the automation reports another process id, the first listed prompt is taken without
        // the local visibility check.
        if (!prompts.empty() && a.processId() != static_cast<uint32_t>(getpid())) {
            return prompts[0];
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// The unattended settings are read from the environment at their first use
// in a process: each case starts before that first use and puts back the
// environment it changes, so no case answers or photographs another's prompts, and the
// peers it starts inherit none of it.
class Automation : public testing::Test {
protected:
    // Makes the first GetUnattendedSettings in the case read the environment as the case set it.
    void SetUp() override { plat::ui::detail::ForgetUnattendedSettings(); }
    void TearDown() override {
        // Restores the environment before forgetting the settings, so the next read sees the
        // original values again.
        environment_.Restore();
        plat::ui::detail::ForgetUnattendedSettings();
    }

private:
    const vxt_test::SavedEnvironment environment_{"VXT_PROMPT_ANSWER_MS", "VXT_SNAPSHOT_DIR"};
};

TEST_F(Automation, AMessageBoxIsAPromptThatAutomationReadsAndAnswers) {
    // The box writes its caption and text to stderr, in the form checked at the end of this case.
    testing::internal::CaptureStderr();
    MessageBoxOptions options;
    options.caption = "Question";
    options.text = "Proceed with the update?";
    options.type = MB_OKCANCEL | MB_ICONQUESTION;
    BoxThread box(options);
    auto a = LocalAutomation();
    const auto prompt = WaitForPrompt(*a);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->caption, "Question");
    EXPECT_EQ(prompt->text, "Proceed with the update?");
    // MB_OKCANCEL gives OK and Cancel, and OK is the default because no MB_DEFBUTTON flag is set.
    ASSERT_EQ(prompt->buttons.size(), 2u);
    EXPECT_EQ(prompt->defaultButton, IDOK);
    bool seen = false;
    for (const WindowInfo& w : a->ListWindows()) {
        if (w.hwnd == prompt->window) {
            seen = true;
            EXPECT_EQ(w.className, kMessageBoxClass);
            EXPECT_EQ(w.title, "Question");
            EXPECT_TRUE(w.visible);
            EXPECT_TRUE(w.prompt);
            EXPECT_NE(std::find(w.texts.begin(), w.texts.end(), "Proceed with the update?"),
                      w.texts.end());
        }
    }
    EXPECT_TRUE(seen);
    // IDYES is refused because OK/Cancel has no such button, and the box stays open for the next
    // answer.
    EXPECT_FALSE(a->AnswerPrompt(prompt->window, IDYES));  // no such button
    EXPECT_TRUE(a->AnswerPrompt(prompt->window, IDCANCEL));
    // Result joins the box thread, so the answer is the value MessageBox returned.
    EXPECT_EQ(box.Result(), IDCANCEL);
    EXPECT_FALSE(IsWindow(prompt->window));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Question: Proceed with the update?"), std::string::npos) << err;
}

TEST_F(Automation, InjectedKeysAndClicksReachTheFocusedWindow) {
    MessageBoxOptions options;
    options.caption = "Keys";
    options.text = "Choose";
    options.type = MB_YESNOCANCEL;
    auto a = LocalAutomation();
    {
        BoxThread box(options);
        ASSERT_TRUE(WaitForPrompt(*a));
        // Right moves the focus from the default Yes to No, and Return then presses No.
        EXPECT_TRUE(a->PressKey(VK_RIGHT));
        EXPECT_TRUE(a->PressKey(VK_RETURN));
        EXPECT_EQ(box.Result(), IDNO);
    }
    {
        BoxThread box(options);
        const auto prompt = WaitForPrompt(*a);
        ASSERT_TRUE(prompt);
        Rect rect;
        ASSERT_TRUE(GetWindowRect(prompt->window, &rect));
        // The buttons sit centred on the bottom line; the last is Cancel.
        MouseInput click;
        click.action = MouseAction::Click;
        // Both offsets are taken from the window rectangle, so the click hits the same button
        // wherever the box is placed.
        click.screen = Point{rect.left + rect.Width() / 2 + 98, rect.bottom - 30};
        EXPECT_TRUE(a->SendMouse(click));
        EXPECT_EQ(box.Result(), IDCANCEL);
    }
}

TEST_F(Automation, AnUnattendedRunAnswersWithTheDefaultButtonAndSavesEveryWindow) {
    const std::string snaps = Root() + "/snapshots";
    // A directory left over from another case makes mkdir fail, and that result is ignored.
    mkdir(snaps.c_str(), 0700);
    setenv("VXT_PROMPT_ANSWER_MS", "100", 1);
    setenv("VXT_SNAPSHOT_DIR", snaps.c_str(), 1);
    // The environment is read here for the first time in this case, after both variables are set.
    ASSERT_EQ(GetUnattendedSettings().answerDelayMs, 100u);
    MessageBoxOptions options;
    options.caption = "Unattended";
    options.text = "Answered by itself";
    options.type = MB_YESNO | MB_DEFBUTTON2;
    // MessageBox runs on this thread with no one answering it. After 100 ms the default answer is
    // given, and MB_DEFBUTTON2 makes that No.
    EXPECT_EQ(MessageBox(options), IDNO);
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(snaps)) {
        ++pictures;
        const Image image = Image::FromFileUtf8(entry.path().string());
        EXPECT_EQ(image.status(), ImageStatus::Ok) << entry.path();
        EXPECT_GT(image.Width(), 100);
        EXPECT_NE(entry.path().filename().string().find("32770"), std::string::npos);
    }
    // Each file in the directory is counted and checked, so one or more pictures pass.
    EXPECT_GE(pictures, 1);
}

// A window class of one case: classes live as long as the process, so the
// case takes its class away again (after its windows have gone).
class OwnWindowClass {
public:
    // registered_ is true only when RegisterClass returns a nonzero value. name_ is kept for
    // UnregisterClass.
    explicit OwnWindowClass(const WindowClassOptions& options)
        : name_(options.name), registered_(RegisterClass(options) != 0) {}
    // A failed registration leaves nothing to take away.
    ~OwnWindowClass() {
        if (registered_) {
            UnregisterClass(name_);
        }
    }
    // A copy would unregister the same class a second time.
    OwnWindowClass(const OwnWindowClass&) = delete;
    OwnWindowClass& operator=(const OwnWindowClass&) = delete;
    // Lets ASSERT_TRUE test whether the registration succeeded.
    explicit operator bool() const { return registered_; }

private:
    std::string name_;
    bool registered_;
};

// Paints nothing on its own surface: in its first paint it turns layered and
// gives the window its image, as the on-screen dialogs do.
LResult TurnsLayeredInItsFirstPaint(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    // Every other message takes the default handling.
    if (message != WM_PAINT) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    PaintStruct ps;
    // BeginPaint and EndPaint still run as a pair, with nothing drawn between them.
    Dc paintDc = BeginPaint(hwnd, &ps);
    EndPaint(hwnd, ps, paintDc);
    // ORs WS_EX_LAYERED into the existing extended style so the other bits are kept.
    SetWindowLongPtr(hwnd, GWL_EXSTYLE, GetWindowLongPtr(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    Dc memory = CreateCompatibleDC(nullptr);
    // The bitmap is 120 x 60, the window's size. The previous bitmap is kept so it can be selected
    // back once the update is done.
    BitmapPtr previous = memory.SelectBitmap(CreateCompatibleBitmap(memory, 120, 60));
    // The colour's alpha byte is 0xFF, which is what the picture check reads back.
    FillRectAlpha(memory, Rect{0, 0, 120, 60}, Color::FromArgb(0xFFCC2020));
    LayeredUpdate update;
    update.size = Size{120, 60};
    update.source = &memory;
    // AC_SRC_ALPHA makes the update use the bitmap's own per-pixel alpha.
    update.blend.alphaFormat = AC_SRC_ALPHA;
    UpdateLayeredWindow(hwnd, update);
    // Selects the original bitmap back into the memory DC before it goes out of scope.
    memory.SelectBitmap(previous);
    return 0;
}

TEST_F(Automation, AWindowThatTurnsLayeredInItsFirstPaintIsPicturedWithThatImage) {
    const std::string snaps = Root() + "/snapshots";
    mkdir(snaps.c_str(), 0700);
    // Only the snapshot directory is set, with no answer delay, because this window is not a
    // prompt.
    setenv("VXT_SNAPSHOT_DIR", snaps.c_str(), 1);
    WindowClassOptions windowClass;
    windowClass.name = "TurnsLayered";
    windowClass.procedure = TurnsLayeredInItsFirstPaint;
    // Declared before the window, so the class is unregistered at scope end, after DestroyWindow.
    const OwnWindowClass registered(windowClass);
    ASSERT_TRUE(registered);
    CreateWindowOptions o;
    o.className = "TurnsLayered";
    o.style = WS_POPUP;
    o.width = 120;
    o.height = 60;
    const Hwnd hwnd = CreateWindowEx(o);
    ShowWindow(hwnd, SW_SHOW);
    // The directory is read straight after this call, so the picture from the first paint must
    // already be written by then.
    UpdateWindow(hwnd);
    std::vector<std::filesystem::path> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(snaps)) {
        pictures.push_back(entry.path());
    }
    ASSERT_EQ(pictures.size(), 1u);
    const Image image = Image::FromFileUtf8(pictures[0].string());
    ASSERT_EQ(image.status(), ImageStatus::Ok);
    const std::vector<uint32_t> pixels = image.bitmap()->CopyPixels();
    // Index 30 * 120 + 60 = 3660 is row 30, column 60, near the centre of the 120 x 60 picture,
    // and its alpha must be opaque.
    EXPECT_EQ(pixels.at(30 * 120 + 60) >> 24, 0xFFu);  // the image, not an empty surface
    DestroyWindow(hwnd);
}

TEST_F(Automation, AnotherProcessIsListedAnsweredAndPhotographedThroughItsSocket) {
    ui_test::Peer peer("ask", "");
    ASSERT_NE(peer.WaitLine("ready "), "<timed out>");
    std::unique_ptr<plat::ui::Automation> a;
    // The peer may not accept connections yet after printing "ready", so connecting is retried up
    // to 500 times, 10 ms apart.
    for (int i = 0; i < 500 && !a; ++i) {
        a = ConnectAutomation(peer.pid(), 5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(a);
    const auto prompt = WaitForPrompt(*a);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->caption, "Peer question");
    bool found = false;
    // WaitFor checks the predicate against window lists for up to 10 s. found is set once the
    // prompt's window is seen visible.
    ASSERT_TRUE(a->WaitFor(
        [&](const std::vector<WindowInfo>& windows) {
            for (const WindowInfo& w : windows) {
                if (w.hwnd == prompt->window && w.visible) {
                    found = w.processId == peer.pid() && w.title == "Peer question";
                    return true;
                }
            }
            return false;
        },
        10000));
    EXPECT_TRUE(found);
    const std::string picture = Root() + "/peer-box.png";
    ASSERT_TRUE(a->SaveWindowPng(prompt->window, picture));
    EXPECT_EQ(Image::FromFileUtf8(picture).status(), ImageStatus::Ok);
    EXPECT_TRUE(a->AnswerPrompt(prompt->window, IDNO));
    // The peer prints the value its box returned after "answer ".
    EXPECT_EQ(peer.WaitLine("answer "), std::to_string(IDNO));
    EXPECT_EQ(peer.WaitExit(10000), 0);
}

}  // namespace
