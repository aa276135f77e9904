// `CDC`: a device context object over a DC handle (platform/ui/gdi/
// handles.h), with the drawing members the window kit calls; `CPaintDC`,
// `CClientDC` and `CWindowDC` get and give back a window's DC.
//
// A CDC made by CreateCompatibleDC / CreateIC deletes its DC when it goes;
// one attached to a borrowed handle (a message's DC) never frees it.
#pragma once

#include "platform/framework/fw_gdi_object.h"
#include "platform/framework/fw_geometry.h"
#include "platform/framework/fw_string.h"
#include "platform/framework/fw_types.h"
#include "platform/ui/gdi/dc_attributes.h"
#include "platform/ui/gdi/map_mode.h"

namespace plat::fw {

class CWnd;

class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A wrapper of the handle that lives until the thread's loop is next
    // idle (the same rule as CWnd::FromHandle); nullptr for a null handle.
    static CDC* FromHandle(HDC hdc);
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    // Both handles take the DC (the attribute DC is the same one here).
    BOOL Attach(HDC hdc);
    HDC Detach();
    void ReleaseAttribDC() { m_hAttribDC = nullptr; }
    void ReleaseOutputDC() { m_hDC = nullptr; }
    void SetAttribDC(HDC hdc) { m_hAttribDC = hdc; }
    void SetOutputDC(HDC hdc) { m_hDC = hdc; }

    // A memory DC (nullptr: compatible with the screen).
    BOOL CreateCompatibleDC(CDC* like);
    // An information DC: "DISPLAY" gives one for the screen's attributes.
    BOOL CreateIC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* init);
    BOOL DeleteDC();
    // The ui layer's DC (nullptr for none / a stale handle).
    ui::Dc* dc() const { return ui::DcFromHandle(m_hDC); }

    // Selection: the previous object (a temporary wrapper), nullptr when
    // nothing was selected.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectObject(CGdiObject* object);
    int SelectObject(CRgn* region);
    HGDIOBJ SelectObject(HGDIOBJ object);
    CGdiObject* SelectStockObject(int index);
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    int SaveDC();
    BOOL RestoreDC(int saved);
    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;

    // Map modes and coordinates.
    int SetMapMode(int mode);
    int GetMapMode() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const;
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const;
    CSize SetWindowExt(int cx, int cy);
    CSize SetViewportExt(int cx, int cy);
    void LPtoDP(LPPOINT points, int count = 1) const;
    void LPtoDP(LPRECT rect) const;
    void DPtoLP(LPPOINT points, int count = 1) const;
    void DPtoLP(LPRECT rect) const;
    int GetDeviceCaps(int index) const;
    BOOL IsPrinting() const;

    // Clipping.
    int GetClipBox(LPRECT box) const;
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT rect);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(LPCRECT rect);
    int SelectClipRgn(CRgn* region);

    // Drawing.
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FillRect(LPCRECT rect, CBrush* brush);
    void FrameRect(LPCRECT rect, CBrush* brush);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect);
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, DWORD rop);
    BOOL AlphaBlend(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, ui::BlendFunction blend);

    // Text: DrawText draws (or with DT_CALCRECT measures) the whole string
    // (count -1: up to the terminator) and returns the text height.
    int DrawText(LPCWSTR text, int count, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format);
    BOOL TextOut(int x, int y, LPCWSTR text, int count);
    BOOL TextOut(int x, int y, const CString& text);
    CSize GetTextExtent(LPCWSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const;

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;
};

// WM_PAINT's DC: BeginPaint in the constructor, EndPaint in the destructor.
struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};

// The client area's DC (GetDC), given back in the destructor.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

// The whole window's DC, frame included (GetWindowDC).
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};

}  // namespace plat::fw
