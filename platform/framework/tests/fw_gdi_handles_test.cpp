// GDI handles and the DC wrappers: selection returns the previous object,
// selected objects stay alive, stale handles are refused, map modes and
// window origins place drawing where the caller's coordinates say.
#include <gtest/gtest.h>

#include <vector>

#include "platform/framework/framework.h"
#include "platform/ui/gdi/handles.h"
#include "platform/ui/gdi/map_mode.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// A memory DC holding a w x h bitmap.
struct MemoryDc {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    MemoryDc(int w, int h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.Attach(ui::AdoptBitmap(ui::Bitmap::Create(w, h)));
        old = dc.SelectObject(&bitmap);
    }
    ~MemoryDc() { dc.SelectObject(old); }
};

TEST(GdiHandles, SelectReturnsThePreviousAndNullSelectsNothing) {
    MemoryDc m(8, 8);
    CPen red(ui::PS_SOLID, 1, ui::Rgb(255, 0, 0));
    CPen blue(ui::PS_SOLID, 1, ui::Rgb(0, 0, 255));
    HGDIOBJ stockPen = ui::GetStockObject(ui::BLACK_PEN);
    EXPECT_EQ(m.dc.SelectObject(static_cast<HGDIOBJ>(red.m_hObject)), stockPen);
    EXPECT_EQ(m.dc.SelectObject(static_cast<HGDIOBJ>(blue.m_hObject)), red.m_hObject);
    EXPECT_EQ(m.dc.SelectObject(static_cast<HGDIOBJ>(nullptr)), nullptr);
    EXPECT_EQ(ui::GetCurrentObject(m.dc, ui::OBJ_PEN), blue.m_hObject);
    // The wrapper form answers a temporary of the previous handle.
    CPen* previous = m.dc.SelectObject(&red);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->m_hObject, blue.m_hObject);
    m.dc.SelectObject(CPen::FromHandle(static_cast<HPEN>(stockPen)));
}

TEST(GdiHandles, SelectedFontOutlivesItsDeleteUntilDeselected) {
    MemoryDc m(120, 30);
    LOGFONT lf;
    lf.lfHeight = -20;
    lf.lfWeight = ui::FW_BOLD;
    const char16_t face[] = u"Arial";
    std::copy(face, face + 6, lf.lfFaceName);
    HFONT font = ui::CreateFontIndirectW(&lf);
    HGDIOBJ stock = ui::SelectObject(m.dc, font);
    EXPECT_FALSE(ui::DeleteObject(font));  // selected: refused, stays alive
    CRect r(0, 0, 120, 30);
    EXPECT_GT(m.dc.DrawText(u"Wide", -1, &r, ui::DT_SINGLELINE), 0);
    CSize bold = m.dc.GetTextExtent(u"Wide", 4);
    LOGFONT back;
    ASSERT_EQ(ui::GetObjectW(font, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(back.lfWeight, ui::FW_BOLD);
    EXPECT_EQ(back.lfCharSet, 0);  // as asked

    EXPECT_EQ(ui::SelectObject(m.dc, stock), font);
    EXPECT_NE(m.dc.GetTextExtent(u"Wide", 4).cx, bold.cx);
    EXPECT_TRUE(ui::DeleteObject(font));
    // Gone: every later use fails cleanly, a second delete too.
    EXPECT_FALSE(ui::DeleteObject(font));
    EXPECT_EQ(ui::SelectObject(m.dc, font), nullptr);
    EXPECT_EQ(ui::GetObjectW(font, sizeof back, &back), 0);
    EXPECT_EQ(ui::GetObjectType(font), 0u);
    // Values that never were handles.
    for (uintptr_t foreign : {uintptr_t{1}, uintptr_t{0x7FFFF003}, uintptr_t{0xDEADBEEF}}) {
        EXPECT_FALSE(ui::DeleteObject(reinterpret_cast<HGDIOBJ>(foreign)));
        EXPECT_EQ(ui::DcFromHandle(reinterpret_cast<HDC>(foreign)), nullptr);
    }
    EXPECT_TRUE(ui::DeleteObject(ui::GetStockObject(ui::WHITE_BRUSH)));  // stock stays
    EXPECT_EQ(ui::GetObjectType(ui::GetStockObject(ui::WHITE_BRUSH)), ui::OBJ_BRUSH);
}

TEST(GdiHandles, SavedStateKeepsItsObjectsAndBitmapsLiveInOneDc) {
    MemoryDc m(4, 4);
    CBrush green(ui::Rgb(0, 255, 0));
    CBrush* stock = m.dc.SelectObject(&green);
    const int saved = m.dc.SaveDC();
    m.dc.SelectObject(stock);
    EXPECT_FALSE(green.DeleteObject());  // the saved state still holds it
    m.dc.RestoreDC(saved);
    EXPECT_EQ(ui::GetCurrentObject(m.dc, ui::OBJ_BRUSH), green.m_hObject);
    m.dc.SelectObject(stock);
    EXPECT_TRUE(green.DeleteObject());

    CDC other;
    other.CreateCompatibleDC(nullptr);
    EXPECT_EQ(other.SelectObject(&m.bitmap), nullptr);  // already in m.dc
    EXPECT_EQ(ui::SelectObject(other, ui::CreateRectRgn(0, 0, 2, 2)),
              reinterpret_cast<HGDIOBJ>(uintptr_t{ui::SIMPLEREGION}));
}

TEST(GdiHandles, BorrowedHandleFollowsItsDcAndDiesWithIt) {
    ui::Dc dc = ui::CreateCompatibleDC(nullptr);
    HDC h = ui::HandleOf(dc);
    EXPECT_EQ(ui::HandleOf(dc), h);
    ui::Dc moved = std::move(dc);
    EXPECT_EQ(ui::DcFromHandle(h), &moved);
    EXPECT_FALSE(ui::DeleteDC(h));  // not the table's to free
    moved = ui::Dc();
    EXPECT_EQ(ui::DcFromHandle(h), nullptr);
}

// Logical to device in each map mode at 96 pixels per inch.
TEST(GdiMapModes, LogicalToDevice) {
    struct Case {
        int mode;
        POINT logical;
        POINT device;
    };
    const Case cases[] = {
        {ui::MM_TEXT, {10, 20}, {10, 20}},          {ui::MM_LOMETRIC, {254, -254}, {96, 96}},
        {ui::MM_HIMETRIC, {2540, -1270}, {96, 48}}, {ui::MM_LOENGLISH, {100, -50}, {96, 48}},
        {ui::MM_HIENGLISH, {1000, 0}, {96, 0}},     {ui::MM_TWIPS, {1440, -720}, {96, 48}},
    };
    for (const Case& c : cases) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SetMapMode(c.mode);
        POINT p = c.logical;
        dc.LPtoDP(&p);
        EXPECT_EQ(p.x, c.device.x) << c.mode;
        EXPECT_EQ(p.y, c.device.y) << c.mode;
        dc.DPtoLP(&p);
        EXPECT_EQ(p.x, c.logical.x) << c.mode;
        EXPECT_EQ(p.y, c.logical.y) << c.mode;
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetMapMode(ui::MM_ANISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(200, 50);
    dc.SetWindowOrg(10, 0);
    dc.SetViewportOrg(5, 5);
    POINT p{20, 40};
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 25);
    EXPECT_EQ(p.y, 25);
    dc.SetMapMode(ui::MM_ISOTROPIC);  // the smaller scale wins on both axes
    EXPECT_EQ(ui::GetViewportExt(*dc.dc()).cx, 50);
}

// A buffer whose window origin is the painted box's corner takes drawing at
// the target's coordinates (the double-buffer pattern), and the clip box
// tells the kind of clip.
TEST(GdiMapModes, WindowOriginMovesDrawingIntoABuffer) {
    MemoryDc m(10, 10);
    m.dc.SetWindowOrg(100, 50);
    m.dc.FillSolidRect(102, 53, 2, 2, ui::Rgb(255, 0, 0));
    EXPECT_EQ(m.dc.GetPixel(102, 53), ui::Rgb(255, 0, 0));
    EXPECT_EQ(ui::BitmapOf(m.bitmap)->Pixel(2, 3), 0xFFFF0000u);
    CRect box;
    EXPECT_EQ(m.dc.GetClipBox(&box), ui::SIMPLEREGION);
    EXPECT_EQ(box, CRect(100, 50, 110, 60));
    m.dc.ExcludeClipRect(102, 52, 104, 54);
    EXPECT_EQ(m.dc.GetClipBox(&box), ui::COMPLEXREGION);
    m.dc.IntersectClipRect(0, 0, 0, 0);
    EXPECT_EQ(m.dc.GetClipBox(&box), ui::NULLREGION);
}

}  // namespace
