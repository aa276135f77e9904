// The upload-speed dialog's template (three radios, a digits-only edit, two
// push buttons, two labels) made and destroyed through CDialog, against
// making the same windows directly: a pop-up window and its eight children
// at the same pixel rectangles.
#include <benchmark/benchmark.h>

#include "platform/framework/framework.h"
#include "platform/ui/display.h"
#include "platform_ui_ratio.h"

namespace {

using namespace plat::fw;
namespace ui = plat::ui;

DialogTemplate SpeedTemplate() {
    DialogTemplate t;
    t.caption = "Speed";
    t.fontFace = "MS Shell Dlg";
    t.pointSize = 8;
    t.cx = 217;
    t.cy = 102;
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    // The fields come in the order class, text, style, then five numbers and the control id. The
    // rectangles are in dialog units, which the direct benchmark turns into pixels.
    t.items = {
        {"Button", "Upload first", child | ui::BS_AUTORADIOBUTTON | ui::WS_GROUP | ui::WS_TABSTOP,
         0, 20, 9, 48, 10, 238},
        {"Button", "Smart", ui::WS_CHILD | ui::BS_AUTORADIOBUTTON, 0, 20, 23, 48, 10, 239},
        {"Button", "Custom", child | ui::BS_AUTORADIOBUTTON, 0, 20, 37, 56, 10, 240},
        {"Edit", "",
         child | ui::WS_BORDER | ui::WS_TABSTOP | ui::ES_NUMBER | ui::ES_READONLY |
             ui::ES_AUTOHSCROLL,
         0, 81, 55, 61, 14, 241},
        {"Button", "OK", child | ui::BS_DEFPUSHBUTTON | ui::WS_TABSTOP, 0, 101, 77, 50, 14,
         ui::IDOK},
        {"Button", "Cancel", child | ui::BS_PUSHBUTTON | ui::WS_TABSTOP, 0, 156, 77, 50, 14,
         ui::IDCANCEL},
        {"Static", "Max speed", child | ui::SS_NOTIFY, 0, 30, 58, 49, 8, 242},
        {"Static", "KB/s 10-2048", child | ui::SS_NOTIFY, 0, 145, 58, 62, 8, 243},
    };
    return t;
}

class CSpeedDialog : public CDialog {
public:
    using CDialog::CDialog;
    BOOL OnInitDialog() override {
        // This checks id 238 and clears 239 and 240. The direct benchmark makes the same call, so
        // both paths do the same work after their windows exist.
        CheckRadioButton(238, 240, 238);
        return TRUE;
    }
};

void BM_DialogFromTemplate(benchmark::State& state) {
    const DialogTemplate t = SpeedTemplate();
    for (auto _ : state) {
        // A new dialog is built, created and destroyed on every iteration, so the unit-to-pixel
        // conversion and the creation of every child fall inside the timing.
        CSpeedDialog dialog(t);
        dialog.CreateIndirect(t);
        dialog.DestroyWindow();
    }
}
BENCHMARK(BM_DialogFromTemplate);

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    return ui::DefWindowProc(hwnd, message, w, l);
}

void BM_SameWindowsDirectly(benchmark::State& state) {
    const DialogTemplate t = SpeedTemplate();
    ui::WindowClassOptions cls;
    cls.name = "BenchDialogFrame";
    cls.procedure = PlainProc;
    // The class is registered before the timed loop, so its cost is not counted.
    ui::RegisterClass(cls);
    // The pixel rectangles, worked out once (the dialog works them out each time).
    const ui::Size base = ui::DialogBaseUnits(t);
    // Dialog units become pixels by scaling horizontal values by base.cx/4 and vertical values by
    // base.cy/8. With base units of, say, 6 by 13, the OK button (101, 77, 50 × 14) maps to left
    // 151, top 125, right 226 and bottom 147.
    auto px = [&](int x, int y, int cx, int cy) {
        return ui::Rect{x * base.cx / 4, y * base.cy / 8, (x + cx) * base.cx / 4,
                        (y + cy) * base.cy / 8};
    };
    for (auto _ : state) {
        ui::CreateWindowOptions frame;
        frame.className = "BenchDialogFrame";
        frame.title = t.caption;
        frame.style = t.style;
        const ui::Rect client = px(0, 0, t.cx, t.cy);
        // The outer window is the client rectangle grown by fixed margins of 6 and 34 pixels.
        frame.width = client.Width() + 6;
        frame.height = client.Height() + 34;
        const HWND hwnd = ui::CreateWindowEx(frame);
        // The children are created in template order with the frame as parent, each with the
        // template id it would get in the dialog.
        for (const DialogItemTemplate& item : t.items) {
            const ui::Rect r = px(item.x, item.y, item.cx, item.cy);
            ui::CreateWindowOptions c;
            c.className = item.className;
            c.title = item.text;
            c.style = item.style;
            c.exStyle = ui::WS_EX_NOPARENTNOTIFY;
            c.x = r.left;
            c.y = r.top;
            c.width = r.Width();
            c.height = r.Height();
            c.parent = hwnd;
            c.id = static_cast<uintptr_t>(item.id);
            ui::CreateWindowEx(c);
        }
        ui::CheckRadioButton(hwnd, 238, 240, 238);
        ui::DestroyWindow(hwnd);
    }
}
BENCHMARK(BM_SameWindowsDirectly);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_DialogFromTemplate", "BM_SameWindowsDirectly"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
