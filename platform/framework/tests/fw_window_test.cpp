// Windows as objects: dispatch through the maps, subclassing, reflection,
// temporary wrappers, unbinding, and the pre-translate walk in plain and
// modal loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/framework.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// Each handler and procedure appends to this log in call order. Tests clear it and then compare
// the whole sequence, so an extra or misordered call fails.
std::vector<std::string> g_log;

constexpr UINT kPrivate = ui::WM_APP + 7;
// Notification codes for the reflection test. The child takes the first and passes the second on
// to its parent.
constexpr UINT kNotifyTaken = 100;
constexpr UINT kNotifyPassed = 101;
constexpr UINT kChildId = 5;

class CBaseWnd : public CWnd {
public:
    // Logs x. CMiddleWnd maps the same message, so a CLeafWnd never reaches this handler.
    void OnMouseMove(UINT, CPoint p) { g_log.push_back("base move " + std::to_string(p.x)); }
    LRESULT OnPrivate(WPARAM w, LPARAM) {
        g_log.push_back("base private");
        // The result is twice wParam, so SendMessage(kPrivate, 21) returning 42 shows the
        // handler's return value reaches the sender.
        return static_cast<LRESULT>(w * 2);
    }
    int OnCreate(LPCREATESTRUCT cs) {
        g_log.push_back("create");
        // The base handler still runs after the log entry.
        return CWnd::OnCreate(cs);
    }
    DECLARE_MESSAGE_MAP()
};
// Each map names its base map. Lookup starts at the most derived class and climbs, so the leaf
// finds timer, move and private handlers at different levels.
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_WM_CREATE()
ON_WM_MOUSEMOVE()
ON_MESSAGE(kPrivate, &CBaseWnd::OnPrivate)
END_MESSAGE_MAP()

class CMiddleWnd : public CBaseWnd {
public:
    // Logs y, which tells it apart from the base handler's x. MakeLParam(3, 4) gives "middle move
    // 4".
    void OnMouseMove(UINT, CPoint p) { g_log.push_back("middle move " + std::to_string(p.y)); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMiddleWnd, CBaseWnd)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

class CLeafWnd : public CMiddleWnd {
public:
    void OnTimer(UINT_PTR) { g_log.push_back("leaf timer"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CLeafWnd, CMiddleWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    // Only key, character and mouse-move messages are logged, with the message as a decimal
    // number. Every message still goes on to DefWindowProc.
    if (message == ui::WM_KEYDOWN || message == ui::WM_CHAR || message == ui::WM_MOUSEMOVE) {
        g_log.push_back("plain " + std::to_string(message) + " " + std::to_string(w));
    }
    return ui::DefWindowProc(hwnd, message, w, l);
}

class WindowTest : public ::testing::Test {
protected:
    // A fixed screen size keeps window positions the same on every run. The log is cleared after
    // registration so each test starts empty.
    void SetUp() override {
        ui::SetScreenSize(ui::Size{640, 480});
        ui::WindowClassOptions plain;
        plain.name = "FwPlain";
        plain.procedure = PlainProc;
        ui::RegisterClass(plain);
        g_log.clear();
    }
    static HWND MakePlain(uint32_t style, HWND parent = HWND{}, int id = 0) {
        ui::CreateWindowOptions o;
        o.className = "FwPlain";
        // Plain windows are always visible, at 10,10 and 100x80.
        o.style = style | ui::WS_VISIBLE;
        o.x = 10;
        o.y = 10;
        o.width = 100;
        o.height = 80;
        o.parent = parent;
        o.id = static_cast<uintptr_t>(id);
        return ui::CreateWindowEx(o);
    }
    static void Pump() {
        MSG msg;
        while (ui::PeekMessage(&msg, HWND{}, 0, 0, ui::PM_REMOVE)) {
            ui::TranslateMessage(msg);
            ui::DispatchMessage(msg);
        }
    }
};

TEST_F(WindowTest, TheMostDerivedEntryWinsAndUnmappedMessagesGoToThePreviousProcedure) {
    CLeafWnd leaf;
    // A class registered with a plain procedure: the object hears WM_CREATE
    // all the same, and what it does not map reaches that procedure.
    ASSERT_TRUE(
        leaf.CreateEx(0, u"FwPlain", u"leaf", ui::WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    // WM_CREATE reached the object even though the class's procedure is PlainProc.
    EXPECT_EQ(g_log, std::vector<std::string>{"create"});
    g_log.clear();
    // x is 3 and y is 4, and the middle class's entry wins over the base's.
    leaf.SendMessage(ui::WM_MOUSEMOVE, 0, ui::MakeLParam(3, 4));
    EXPECT_EQ(leaf.SendMessage(kPrivate, 21, 0), 42);
    leaf.SendMessage(ui::WM_TIMER, 1, 0);
    // No map handles WM_KEYDOWN, so it reaches PlainProc with wParam 65.
    leaf.SendMessage(ui::WM_KEYDOWN, 65, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"middle move 4", "base private", "leaf timer",
                                               "plain 256 65"}));
    EXPECT_EQ(CWnd::FromHandlePermanent(leaf.m_hWnd), &leaf);
    EXPECT_TRUE(leaf.IsKindOf(RUNTIME_CLASS(CWnd)));
}

class CSubclasser : public CWnd {
public:
    void OnMouseMove(UINT, CPoint) { g_log.push_back("object move"); }
    void PreSubclassWindow() override { g_log.push_back("pre-subclass"); }
    void PostNcDestroy() override { g_log.push_back("post-nc-destroy"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSubclasser, CWnd)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

TEST_F(WindowTest, SubclassingKeepsThePreviousProcedureAndDestructionUnbinds) {
    const HWND hwnd = MakePlain(ui::WS_POPUP);
    CSubclasser object;
    // PreSubclassWindow runs during SubclassWindow, before any message, so it heads the log.
    ASSERT_TRUE(object.SubclassWindow(hwnd));
    object.SendMessage(ui::WM_MOUSEMOVE);
    // The unmapped key reaches FwPlain's procedure, which the subclassing kept.
    object.SendMessage(ui::WM_KEYDOWN, 66, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"pre-subclass", "object move", "plain 256 66"}));
    g_log.clear();
    ui::DestroyWindow(hwnd);
    // Destroying the window calls PostNcDestroy, then clears m_hWnd and removes the handle's
    // mapping.
    EXPECT_EQ(g_log, std::vector<std::string>{"post-nc-destroy"});
    EXPECT_FALSE(object.m_hWnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    EXPECT_EQ(CWnd::FromHandle(hwnd), nullptr) << "a stale handle gives no object";
    // A message to the destroyed handle returns 0 and reaches no handler, so the log keeps its
    // single entry.
    EXPECT_EQ(ui::SendMessage(hwnd, ui::WM_MOUSEMOVE, 0, 0), 0);
    EXPECT_TRUE(g_log.size() == 1);
}

TEST_F(WindowTest, DestroyingABoundObjectDestroysItsWindowWithoutCallingIt) {
    auto object = std::make_unique<CSubclasser>();
    ASSERT_TRUE(object->CreateEx(0, nullptr, u"x", ui::WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
    const HWND hwnd = object->m_hWnd;
    g_log.clear();
    // Destroying the object destroys its window. The empty log shows that not even PostNcDestroy
    // ran for it.
    object.reset();
    EXPECT_FALSE(ui::IsWindow(hwnd));
    EXPECT_TRUE(g_log.empty()) << "no message reached the object being destroyed";
}

// A control whose object takes some of what it tells its parent.
class CControl : public CWnd {
public:
    // A reflected handler that returns void takes the notification. Its result of 7 becomes the
    // parent's SendMessage result, and the parent's own entry never runs.
    void OnTaken(NMHDR*, LRESULT* result) {
        g_log.push_back("control notify");
        *result = 7;
    }
    // With the _EX form, returning FALSE lets the parent's handler run as well, and the parent's
    // result of 9 is returned.
    BOOL OnPassedOn(NMHDR*, LRESULT*) {
        g_log.push_back("control saw");
        return FALSE;
    }
    void OnClicked() { g_log.push_back("control clicked"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CControl, CWnd)
ON_NOTIFY_REFLECT(kNotifyTaken, &CControl::OnTaken)
ON_NOTIFY_REFLECT_EX(kNotifyPassed, &CControl::OnPassedOn)
ON_CONTROL_REFLECT(BN_CLICKED, &CControl::OnClicked)
END_MESSAGE_MAP()

class CParent : public CWnd {
public:
    void OnTaken(NMHDR*, LRESULT*) { g_log.push_back("parent notify taken"); }
    void OnPassed(NMHDR*, LRESULT* result) {
        g_log.push_back("parent notify passed");
        *result = 9;
    }
    void OnClicked() { g_log.push_back("parent clicked"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CParent, CWnd)
ON_NOTIFY(kNotifyTaken, kChildId, &CParent::OnTaken)
ON_NOTIFY(kNotifyPassed, kChildId, &CParent::OnPassed)
ON_BN_CLICKED(kChildId, &CParent::OnClicked)
END_MESSAGE_MAP()

TEST_F(WindowTest, ANotificationTheChildTakesNeverReachesTheParent) {
    CParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", ui::WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
    CControl control;
    ASSERT_TRUE(
        control.Create(nullptr, u"c", ui::WS_VISIBLE, CRect(0, 0, 20, 20), &parent, kChildId));

    // hwndFrom is the control's window, and the id matches kChildId in both maps.
    NMHDR header{control.m_hWnd, kChildId, kNotifyTaken};
    EXPECT_EQ(parent.SendMessage(ui::WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&header)), 7);
    header.code = kNotifyPassed;
    EXPECT_EQ(parent.SendMessage(ui::WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&header)), 9);
    // wParam packs the id and BN_CLICKED, and lParam carries the control's handle. The click is
    // reflected to the control, and "parent clicked" never appears.
    parent.SendMessage(ui::WM_COMMAND, ui::MakeWParam(kChildId, BN_CLICKED),
                       static_cast<LPARAM>(control.m_hWnd.value));
    EXPECT_EQ(g_log, (std::vector<std::string>{"control notify", "control saw",
                                               "parent notify passed", "control clicked"}));
}

TEST_F(WindowTest, TemporaryWrappersLastUntilTheLoopIsIdle) {
    const HWND plain = MakePlain(ui::WS_POPUP);
    // A handle with no bound object gets a temporary wrapper. A second call returns the same
    // wrapper, and the count is 1.
    CWnd* wrapper = CWnd::FromHandle(plain);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(CWnd::FromHandle(plain), wrapper);
    EXPECT_EQ(wrapper->m_hWnd, plain);
    EXPECT_EQ(CWnd::TemporaryCount(), 1u);
    // The queue runs empty before the timer is due: the loop is idle. (A
    // quarter second, so a loaded machine under a sanitizer still waits.)
    ui::SetTimer(plain, 1, 250);
    MSG msg;
    // Messages are dispatched until the timer fires. The empty queue before then is the idle point
    // that frees temporary wrappers.
    while (ui::GetMessage(&msg) && msg.message != ui::WM_TIMER) {
        ui::DispatchMessage(msg);
    }
    EXPECT_EQ(CWnd::TemporaryCount(), 0u);
    EXPECT_TRUE(ui::IsWindow(plain)) << "a wrapper never destroys its window";
}

class CSized : public CWnd {
public:
    void OnSize(UINT, int cx, int cy) {
        g_log.push_back(std::to_string(cx) + "x" + std::to_string(cy));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSized, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

TEST_F(WindowTest, MembersPlaceTheWindowAndAFrameChangeNarrowsTheClientArea) {
    CSized w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, u"w", ui::WS_POPUP, CRect(0, 0, 100, 60), nullptr, 0));
    g_log.clear();
    const CRect moved(10, 20, 130, 100);
    // The rectangle is 120x80, so the first WM_SIZE logs 120x80.
    w.MoveWindow(&moved);
    CRect r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r, moved);
    // WS_BORDER together with SWP_FRAMECHANGED takes one pixel from each side: 120-2=118 and
    // 80-2=78. A second WM_SIZE follows.
    w.ModifyStyle(0, ui::WS_BORDER, ui::SWP_FRAMECHANGED);
    w.GetClientRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 118, 78));
    EXPECT_EQ(g_log, (std::vector<std::string>{"120x80", "118x78"}));
    CPoint p(0, 0);
    w.ClientToScreen(&p);
    // Client 0,0 is the window origin 10,20 plus the 1-pixel border, giving 11,21.
    EXPECT_EQ(p, CPoint(11, 21));
}

// Records the walk; the top level takes Return.
class CWalker : public CWnd {
public:
    explicit CWalker(std::string name, bool takesReturn)
        : name_(std::move(name)), takes_(takesReturn) {}
    BOOL PreTranslateMessage(MSG* msg) override {
        // Only key-downs are logged. A TRUE result, given just by the top window for Return, keeps
        // the message from being translated and dispatched.
        if (msg->message != ui::WM_KEYDOWN) {
            return FALSE;
        }
        g_log.push_back(name_ + " saw " + std::to_string(msg->wParam));
        return takes_ && msg->wParam == ui::VK_RETURN;
    }

private:
    std::string name_;
    bool takes_;
};

TEST_F(WindowTest, TheWalkTakesEnterInAPlainLoopAndInAModalLoop) {
    CWalker top("top", true);
    ASSERT_TRUE(top.CreateEx(0, nullptr, u"top", ui::WS_POPUP | ui::WS_VISIBLE,
                             CRect(0, 0, 200, 200), nullptr, 0));
    // A child with id 1, subclassed below, so the walk meets the edit before the top window.
    const HWND edit = MakePlain(ui::WS_CHILD, top.m_hWnd, 1);
    CWalker inner("edit", false);
    ASSERT_TRUE(inner.SubclassWindow(edit));
    ui::SetForegroundWindow(top.m_hWnd);
    ui::SetFocus(edit);
    auto automation = ui::LocalAutomation();

    // A host's plain loop: GetMessage, TranslateMessage, DispatchMessage.
    automation->PressKey(ui::VK_RETURN);
    automation->PressKey('A');
    MSG msg;
    int keyUps = 0;
    // Each PressKey ends in a key-up, so two key-ups mean both keys have been handled.
    while (keyUps < 2 && ui::GetMessage(&msg)) {
        keyUps += msg.message == ui::WM_KEYUP ? 1 : 0;
        ui::TranslateMessage(msg);
        ui::DispatchMessage(msg);
    }
    // Both windows see Return, the top window takes it, and PlainProc never logs 13. A passes both
    // windows and reaches PlainProc as key-down 65 and then as character 97 from TranslateMessage.
    EXPECT_EQ(g_log, (std::vector<std::string>{"edit saw 13", "top saw 13", "edit saw 65",
                                               "top saw 65", "plain 256 65", "plain 258 97"}));

    // A modal loop of the window system.
    g_log.clear();
    automation->PressKey(ui::VK_RETURN);
    ui::PostMessage(top.m_hWnd, ui::WM_NULL, 0, 0);
    int seen = 0;
    ui::ModalLoopOptions modal;
    // The modal loop runs until done has been asked three times, and the walk runs inside it with
    // no loop of the test's own.
    modal.done = [&] { return ++seen >= 3; };
    ui::RunModalLoop(modal);
    // The top window takes Return here too, so nothing reaches PlainProc.
    EXPECT_EQ(g_log, (std::vector<std::string>{"edit saw 13", "top saw 13"}));
}

}  // namespace
