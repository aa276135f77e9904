// WM_MOUSEMOVE sent to a framework window three classes deep (the entry in
// the middle class's map), against the same message sent to a window with a
// plain procedure that does the same work.
#include <benchmark/benchmark.h>

#include "platform/framework/framework.h"
#include "platform/ui/display.h"
#include "platform_ui_ratio.h"

namespace {

using namespace plat::fw;
namespace ui = plat::ui;

// Both handlers add into this global, so their work has an effect that DoNotOptimize keeps after
// each loop.
int g_sink = 0;

// The second argument of each BEGIN_MESSAGE_MAP names the base map, which builds a chain of CLeaf,
// then CMiddle, then CBase. WM_MOUSEMOVE appears only in the middle map.
class CBase : public CWnd {
public:
    void OnTimer(UINT_PTR) {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBase, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

class CMiddle : public CBase {
public:
    // This does the same sum as PlainProc, the flags plus the x coordinate, so both paths do equal
    // work for the same message.
    void OnMouseMove(UINT flags, CPoint point) { g_sink += static_cast<int>(flags) + point.x; }
    void OnSize(UINT, int, int) {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMiddle, CBase)
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

class CLeaf : public CMiddle {
public:
    // These entries keep CLeaf's map non-empty, so the lookup must pass over real entries before
    // it reaches the middle map.
    void OnPaint() { Default(); }
    void OnKeyDown(UINT, UINT, UINT) {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CLeaf, CMiddle)
ON_WM_PAINT()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == ui::WM_MOUSEMOVE) {
        g_sink += static_cast<int>(w) + ui::XFromLParam(l);
        return 0;
    }
    // Every other message goes to the default procedure.
    return ui::DefWindowProc(hwnd, message, w, l);
}

void BM_MapDispatch(benchmark::State& state) {
    CLeaf leaf;
    // The window must exist before SendMessage, and it is created outside the timed loop.
    leaf.CreateEx(0, nullptr, u"leaf", ui::WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0);
    for (auto _ : state) {
        leaf.SendMessage(ui::WM_MOUSEMOVE, 1, ui::MakeLParam(3, 4));
    }
    benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_MapDispatch);

void BM_PlainProcedure(benchmark::State& state) {
    ui::WindowClassOptions cls;
    cls.name = "BenchPlain";
    cls.procedure = PlainProc;
    ui::RegisterClass(cls);
    ui::CreateWindowOptions o;
    o.className = "BenchPlain";
    o.style = ui::WS_POPUP;
    o.width = 50;
    o.height = 50;
    const HWND hwnd = ui::CreateWindowEx(o);
    for (auto _ : state) {
        ui::SendMessage(hwnd, ui::WM_MOUSEMOVE, 1, ui::MakeLParam(3, 4));
    }
    benchmark::DoNotOptimize(g_sink);
    // The plain window is destroyed after the loop.
    ui::DestroyWindow(hwnd);
}
BENCHMARK(BM_PlainProcedure);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter(
        std::vector<std::pair<std::string, std::string>>{{"BM_MapDispatch", "BM_PlainProcedure"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
