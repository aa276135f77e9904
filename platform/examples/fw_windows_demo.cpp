// The application framework's picture: a captioned framework window with a
// bordered child list scrolled part way, its vertical bar showing; saved as
// a PNG through the headless display.
//
//   fw_windows_demo <png>
#include <cstdio>

#include "platform/framework/framework.h"
#include "platform/ui/display.h"
#include "platform/ui/image.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// Total rows and the pixel height of each row; the scroll position counts rows, not pixels.
constexpr int kRows = 30;
constexpr int kRowHeight = 20;

// A list of numbered rows that scrolls by whole rows.
class CRowList : public CWnd {
public:
    // The scroll position is the first row drawn at the top; at position 8, row 8 sits at y 0 and
    // reads "Row 09".
    void OnPaint() {
        ui::PaintStruct ps;
        ui::Dc dc = ui::BeginPaint(m_hWnd, &ps);
        CRect client;
        GetClientRect(&client);
        ui::FillRect(dc, client, ui::Brush{ui::Rgb(255, 255, 255)});
        const int top = GetScrollPos(ui::SB_VERT);
        ui::Graphics g(dc);
        const ui::Font font(ui::FontFamily("Arial"), 10.0f);
        for (int row = top; row < kRows; ++row) {
            const int y = (row - top) * kRowHeight;
            // Rows below the client area are not drawn.
            if (y >= client.Height()) {
                break;
            }
            // Odd rows are shaded, giving alternate bands.
            if (row % 2 == 1) {
                ui::FillRect(dc, CRect(0, y, client.Width(), y + kRowHeight),
                             ui::Brush{ui::Rgb(236, 242, 250)});
            }
            CString text;
            text.Format(u"Row %02d", row + 1);
            g.DrawString(text.Str(), font,
                         ui::RectF{8.0f, static_cast<float>(y), 200.0f, kRowHeight}, {},
                         ui::Color::FromRgb(30, 30, 30));
        }
        ui::EndPaint(m_hWnd, ps, dc);
    }
    // A line click moves one row and a thumb code takes the position passed in; the list is then
    // repainted at the new position.
    void OnVScroll(UINT code, UINT pos, CScrollBar*) {
        int at = GetScrollPos(ui::SB_VERT);
        at = code == ui::SB_LINEDOWN ? at + 1 : code == ui::SB_LINEUP ? at - 1 : at;
        if (code == ui::SB_THUMBPOSITION || code == ui::SB_THUMBTRACK) {
            at = static_cast<int>(pos);
        }
        SetScrollPos(ui::SB_VERT, at);
        Invalidate();
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRowList, CWnd)
ON_WM_PAINT()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fw_windows_demo <png>\n");
        return 2;
    }
    ui::SetScreenSize(ui::Size{480, 360});
    const LPCWSTR frameClass = AfxRegisterWndClass(0, 0, nullptr);
    CWnd frame;
    if (!frame.CreateEx(0, frameClass, u"Media library",
                        ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_VISIBLE,
                        CRect(40, 30, 400, 310), nullptr, 0)) {
        return 1;
    }
    CRect client;
    frame.GetClientRect(&client);
    ui::Dc frameDc = ui::GetDC(frame.m_hWnd);
    ui::FillRect(frameDc, client, ui::Brush{ui::Rgb(240, 240, 240)});

    CRowList list;
    if (!list.Create(nullptr, u"", ui::WS_VISIBLE | ui::WS_BORDER, CRect(12, 12, 240, 222), &frame,
                     1)) {
        return 1;
    }
    // The range is 0 to 29 with a page of 10 rows, so the bar shows a thumb sized to a third of
    // the range.
    SCROLLINFO info;
    info.mask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS;
    info.max = kRows - 1;
    info.page = 10;
    info.pos = 0;
    list.SetScrollInfo(ui::SB_VERT, &info);
    // Scrolled part way as a user would: three clicks on the lower arrow.
    for (int i = 0; i < 3; ++i) {
        // Three clicks bring the position to 3; the thumb message then sets it to 8, the position
        // in the picture.
        list.SendMessage(ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
    }
    list.SendMessage(ui::WM_VSCROLL, ui::MakeWParam(ui::SB_THUMBPOSITION, 8), 0);
    MSG msg;
    // Drains posted messages, such as the paint requests, before the capture.
    while (ui::PeekMessage(&msg, HWND{}, 0, 0, ui::PM_REMOVE)) {
        ui::DispatchMessage(msg);
    }
    // The frame paints first, then the list over it.
    frame.UpdateWindow();
    list.UpdateWindow();
    if (!ui::SaveWindowPng(frame.m_hWnd, argv[1])) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    std::printf("saved %s\n", argv[1]);
    return 0;
}
