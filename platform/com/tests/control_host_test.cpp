// Control hosting: the host window class with the probe's windowed and
// windowless controls, a class built on the host class, a container's own
// site, and the window system's parts the controls rely on.
#include <vector>

#include "platform/com/control_host.h"
#include "platform/com/server.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "platform/ui/message.h"
#include "probe_fixture.h"

using namespace plat;
using namespace plat::com;

namespace {

// Mouse messages the frame under the host received.
std::vector<ui::MessageId> g_frameMouse;

// Records only mouse moves and left-button presses, so tests can see which mouse input fell
// through the host to the frame. Every message still gets default handling.
ui::LResult FrameProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam w, ui::LParam l) {
    if (message == ui::WM_MOUSEMOVE || message == ui::WM_LBUTTONDOWN) {
        g_frameMouse.push_back(message);
    }
    return ui::DefWindowProc(hwnd, message, w, l);
}

// A class built on the host class that keeps WM_SIZE to itself.
int g_viewSizes = 0;
// Answers WM_SIZE itself without passing it on, so the host class's procedure never sees a size
// change. Every other message goes to ControlHostProc.
ui::LResult ViewProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam w, ui::LParam l) {
    if (message == ui::WM_SIZE) {
        ++g_viewSizes;
        return 0;
    }
    return ControlHostProc(hwnd, message, w, l);
}

// Each test gets a visible popup frame at screen position (100,100), sized 400 by 300 with a solid
// background. Host windows are created as children of it.
class ControlHostTest : public probe::ProbeTest {
protected:
    void SetUp() override {
        probe::ProbeTest::SetUp();
        // The host window class must exist before Host can create windows of it. Registering it
        // again must also succeed.
        ASSERT_TRUE(RegisterControlHostClass());
        ASSERT_TRUE(RegisterControlHostClass()) << "a second registration is no error";
        ui::WindowClassOptions frame;
        frame.name = "ProbeFrame";
        frame.procedure = FrameProc;
        // Composed pixels outside a hosted control are checked against this background.
        frame.background = ui::Rgb(0, 0, 128);
        ui::RegisterClass(frame);
        ui::WindowClassOptions view;
        view.name = "ProbeView";
        view.procedure = ViewProc;
        ui::RegisterClass(view);
        ui::CreateWindowOptions o;
        o.className = "ProbeFrame";
        o.style = ui::WS_POPUP | ui::WS_VISIBLE;
        o.x = 100;
        o.y = 100;
        o.width = 400;
        o.height = 300;
        frame_ = ui::CreateWindowEx(o);
        ASSERT_TRUE(frame_);
        // Cleared after the frame exists, so mouse messages from earlier tests or from creation
        // don't count.
        g_frameMouse.clear();
    }
    void TearDown() override {
        ui::DestroyWindow(frame_);
        probe::ProbeTest::TearDown();
    }

    // The window text names the class to host, as a ProgID or a braced class id string. The host
    // fills the whole frame, so host coordinates equal frame client coordinates.
    ui::Hwnd Host(const std::string& text, const char* className = kControlHostClassName) {
        ui::CreateWindowOptions o;
        o.className = className;
        o.title = text;
        o.style = ui::WS_CHILD | ui::WS_VISIBLE;
        o.x = 0;
        o.y = 0;
        o.width = 400;
        o.height = 300;
        o.parent = frame_;
        return ui::CreateWindowEx(o);
    }
    // Returns -1 when the read fails, so a failed read cannot pass for an expected count or
    // coordinate.
    static int32_t ReadI4(IDispatch* object, DispId id) {
        ComVariant value;
        return GetProperty(object, id, &value) == S_OK ? value.lVal : -1;
    }

    ui::Hwnd frame_;
};

TEST_F(ControlHostTest, AWindowedControlFollowsTheClientAreaWhateverTheViewDoesWithSize) {
    const ui::Hwnd view = Host(probe::kWindowedProgId, "ProbeView");
    ASSERT_TRUE(view);
    ComPtr<IOleObject> control = GetHostedControl<IOleObject>(view);
    ASSERT_TRUE(control);
    // A windowed control creates its own window as a child of the host.
    const ui::Hwnd child = GetHostSite(view)->ControlWindow();
    ASSERT_TRUE(child);
    EXPECT_EQ(ui::GetParent(child), view);

    // The view swallows every WM_SIZE. The control window must still end up matching the view, so
    // the host cannot rely on WM_SIZE to resize it.
    ASSERT_TRUE(ui::MoveWindow(view, ui::Rect{10, 20, 310, 220}));
    EXPECT_GT(g_viewSizes, 0) << "the view kept WM_SIZE to itself";
    ui::Rect rect;
    ui::GetWindowRect(child, &rect);
    ui::Rect viewRect;
    ui::GetWindowRect(view, &viewRect);
    // Both rectangles come from GetWindowRect and so share one coordinate space. Equality means
    // the control window covers the view exactly.
    EXPECT_EQ(rect, viewRect);

    // The control paints its window; the composed frame shows it.
    ui::UpdateWindow(child);
    // Pumping lets the paint messages run before the frame is composed, otherwise the pixel would
    // not show the control's colour yet.
    probe::PumpMessages();
    ui::BitmapPtr picture = ui::ComposeWindow(frame_);
    ASSERT_TRUE(picture);
    // Masking with 0xFFFFFF drops the top byte of the ARGB value, so only the colour is compared.
    // The point (50,50) lies inside the moved control.
    EXPECT_EQ(picture->Pixel(50, 50) & 0xFFFFFF,
              ui::ColorFromRef(probe::kWindowedColor).argb & 0xFFFFFF);
    // This is the frame's background colour, set in SetUp.
    EXPECT_EQ(picture->Pixel(5, 5) & 0xFFFFFF, 0x000080u) << "the frame around it";

    // Destroying the window releases the control: the library may go.
    control.Reset();
    ASSERT_TRUE(ui::DestroyWindow(view));
    EXPECT_FALSE(ui::IsWindow(child));
    CoFreeUnusedLibraries();
    EXPECT_EQ(LoadedServerCount(), 0u);
}

// A text that resolves to no class still creates the window, but the window has no site and
// control queries answer E_FAIL.
TEST_F(ControlHostTest, TextsThatNameNoClassGiveAHostWithoutControl) {
    for (const char* text : {"", "Nobody.Control.1", "{00000000-0000-0000-0000-00000000BEEF}"}) {
        const ui::Hwnd host = Host(text);
        ASSERT_TRUE(host) << text;
        EXPECT_EQ(GetHostSite(host), nullptr) << text;
        ComPtr<IUnknown> control;
        EXPECT_EQ(GetHostedControl(host, IUnknown::kIid, control.PutVoid()), E_FAIL);
        ui::DestroyWindow(host);
    }
}

// Unlike an unknown class, a class that is registered but has no library fails the window
// creation, and no child is left under the frame.
TEST_F(ControlHostTest, ARegisteredClassWithoutItsLibraryFailsTheWindow) {
    const Clsid orphan = MakeGuid("{0BADC0DE-0000-4000-8000-000000000001}");
    probe::RegisterOrphanClass(orphan, "C:\\Windows\\system32\\Gone.ocx");
    EXPECT_FALSE(Host(GuidToString(orphan)));
    std::vector<ui::Hwnd> children;
    // Returning true continues the enumeration over every child.
    ui::EnumChildWindows(frame_, [&](ui::Hwnd h) {
        children.push_back(h);
        return true;
    });
    EXPECT_TRUE(children.empty());
}

TEST_F(ControlHostTest, AWindowlessControlIsDrawnHitTestedAndFedMouseMoves) {
    const ui::Hwnd host = Host(probe::kWindowlessProgId);
    ASSERT_TRUE(host);
    // A windowless control has no window of its own. The host draws it and routes input to it.
    ASSERT_TRUE(GetHostSite(host)->windowless());
    EXPECT_FALSE(GetHostSite(host)->ControlWindow());
    ComPtr<IDispatch> control = GetHostedControl<IDispatch>(host);
    ASSERT_TRUE(control);

    ui::UpdateWindow(host);
    ui::BitmapPtr picture = ui::ComposeWindow(frame_);
    ASSERT_TRUE(picture);
    const uint32_t orange = ui::ColorFromRef(probe::kWindowlessColor).argb & 0xFFFFFF;
    // The point (200,150) is the centre of the 400 by 300 host. The point (20,20) lies outside the
    // square and shows the host.
    EXPECT_EQ(picture->Pixel(200, 150) & 0xFFFFFF, orange) << "the square in the middle";
    EXPECT_EQ(picture->Pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu) << "the host's own background";

    // Over the square the control gets the move; beside it the host is
    // transparent and the frame below (same thread) gets it.
    auto automation = ui::LocalAutomation();
    ui::MouseInput move;
    // The screen point is the frame origin (100,100) plus host coordinates. The control is
    // expected to report the host coordinates 210 and 160.
    move.screen = ui::Point{100 + 210, 100 + 160};
    ASSERT_TRUE(automation->SendMouse(move));
    probe::PumpMessages();
    EXPECT_EQ(ReadI4(control.Get(), probe::kMouseMoves), 1);
    EXPECT_EQ(ReadI4(control.Get(), probe::kLastX), 210);
    EXPECT_EQ(ReadI4(control.Get(), probe::kLastY), 160);
    // The move landed on the control, so none of it reached the frame.
    EXPECT_TRUE(g_frameMouse.empty());

    // The point (20,20) in the host lies beside the square. Both the move and the press there must
    // pass through to the frame, and the control's move count stays at 1.
    move.screen = ui::Point{100 + 20, 100 + 20};
    ASSERT_TRUE(automation->SendMouse(move));
    ui::MouseInput click;
    click.action = ui::MouseAction::Down;
    click.screen = move.screen;
    ASSERT_TRUE(automation->SendMouse(click));
    probe::PumpMessages();
    EXPECT_EQ(ReadI4(control.Get(), probe::kMouseMoves), 1);
    EXPECT_EQ(g_frameMouse, (std::vector<ui::MessageId>{ui::WM_MOUSEMOVE, ui::WM_LBUTTONDOWN}));
    ui::DestroyWindow(host);
}

// A container's own site: a step around the first activation, and one more
// interface.
class CustomSite : public ControlSite, public IServiceProvider {
public:
    using ControlSite::ControlSite;
    // Counts how often the first-activation step has run.
    int firstActivations = 0;

    // The flag is cleared before the base call, so the step runs only once even if the base DoVerb
    // fails.
    HResult DoVerb(int32_t verb) override {
        if (first_) {
            first_ = false;
            ++firstActivations;
        }
        return ControlSite::DoVerb(verb);
    }
    // Answers no service. The interface exists so the control can find it by querying the site.
    HResult QueryService(const Guid&, const Iid&, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The second IUnknown (IServiceProvider's) forwards to the site's.
    HResult QueryInterface(const Iid& iid, void** object) override {
        // Both bases forward to ControlSite's methods, so the two IUnknown paths share one
        // reference count and one identity.
        return ControlSite::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return ControlSite::AddRef(); }
    uint32_t Release() override { return ControlSite::Release(); }

protected:
    // Hands out the IServiceProvider subobject for its iid and adds a reference for the caller, as
    // QueryInterface rules require. Any other iid is refused here.
    HResult QueryExtraInterface(const Iid& iid, void** object) override {
        if (iid == IServiceProvider::kIid) {
            *object = static_cast<IServiceProvider*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

private:
    bool first_ = true;
};

TEST_F(ControlHostTest, AContainersOwnSiteRunsItsFirstActivationStepOnce) {
    ui::CreateWindowOptions o;
    o.className = "ProbeFrame";
    o.style = ui::WS_CHILD | ui::WS_VISIBLE;
    o.width = 200;
    o.height = 100;
    o.parent = frame_;
    const ui::Hwnd container = ui::CreateWindowEx(o);
    // The site is owned through ComPtr and wraps the container window.
    ComPtr<CustomSite> site(new CustomSite(container));
    // Hosting activates the control through the site's DoVerb, so the first-activation step has
    // run once when this returns.
    ASSERT_EQ(HostControl(container, probe::kWindowedClsid, site.Get()), S_OK);
    EXPECT_EQ(site->firstActivations, 1);
    // A later DoVerb leaves the counter at 1.
    EXPECT_EQ(site->DoVerb(OLEIVERB_SHOW), S_OK);
    EXPECT_EQ(site->firstActivations, 1);
    // A site that already hosts a control refuses a second one.
    EXPECT_EQ(HostControl(container, probe::kWindowedClsid, site.Get()), E_UNEXPECTED);

    // The control sees the site's extra interface.
    ComPtr<IOleObject> control = GetHostedControl<IOleObject>(container);
    ComPtr<IOleClientSite> given;
    ASSERT_EQ(control->GetClientSite(given.Put()), S_OK);
    // The control's client site is the custom site, so querying it for IServiceProvider reaches
    // QueryExtraInterface.
    EXPECT_TRUE(QueryAs<IServiceProvider>(given.Get()));

    ui::Rect rect;
    ui::GetClientRect(site->ControlWindow(), &rect);
    // The control window's client area matches the 200 by 100 container.
    EXPECT_EQ(rect, (ui::Rect{0, 0, 200, 100}));
    ui::DestroyWindow(container);
}

}  // namespace
