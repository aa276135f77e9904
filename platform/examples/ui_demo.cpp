// Opens two windows on the headless display, draws an image and text into
// them and saves the composited screen as a PNG.
//
//   ui_demo [screen.png]
//
// The first window paints itself on WM_PAINT with GDI calls; the second is a
// layered window whose per-pixel-alpha image is drawn off-screen with the
// GDI+ stand-in and handed over with UpdateLayeredWindow, as the on-screen
// dialogs do. The image is a PNG the demo makes itself.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/folders.h"
#include "platform/ui/ui.h"

namespace {

using namespace plat::ui;

// A small emblem: a blue-to-green disc on transparent ground.
std::string MakeEmblem() {
    // A 64 by 64 bitmap; pixels outside radius 30 of the centre are left untouched, and those
    // inside are opaque ARGB with red 40, green 60 + 3y and blue 250 - 3y, so row 0 has green 60
    // and blue 250, and row 63 has green 249 and blue 61.
    auto bitmap = Bitmap::Create(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5);
            if (d > 30) {
                continue;
            }
            const auto g = static_cast<uint32_t>(60 + 3 * y);
            const auto b = static_cast<uint32_t>(250 - 3 * y);
            bitmap->SetPixel(x, y, 0xFF000000u | (40u << 16) | (g << 8) | b);
        }
    }
    // The emblem is written to the temp folder and the path returned, so the image is loaded from
    // a file.
    const std::string path = plat::NativeTempFolder() + "/ui-demo-emblem.png";
    bitmap->SavePng(path);
    return path;
}

// Loaded in main before any window exists; both MainProc and PaintPanel draw it.
Image g_emblem;

// Paints a banner, title, emblem and wrapped text; WM_DESTROY posts the quit message.
LResult MainProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    if (message == WM_PAINT) {
        PaintStruct ps;
        Dc dc = BeginPaint(hwnd, &ps);
        Rect client;
        GetClientRect(hwnd, &client);
        FillRect(dc, client, Brush{Rgb(236, 238, 242)});
        FillRect(dc, Rect{0, 0, client.right, 40}, Brush{Rgb(45, 85, 150)});
        LogFont font;
        font.face = "Arial";
        // A negative height asks for the character height, not the cell height.
        font.height = -18;
        font.weight = FW_BOLD;
        dc.SelectFont(font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(Rgb(255, 255, 255));
        Rect title{12, 0, client.right - 12, 40};
        DrawText(dc, "Vextora platform demo", &title, DT_SINGLELINE | DT_VCENTER);
        Graphics g(dc);
        // The 64-pixel emblem is stretched to 128 by 128.
        g.DrawImage(g_emblem, RectF{20, 60, 128, 128});
        const Font body(FontFamily("Tahoma"), 12.0f);
        // A default format, so the text wraps inside its rectangle.
        StringFormat wrap;
        g.DrawString(
            "A window painted on WM_PAINT: GDI fills and text, and a PNG image "
            "stretched into a float rectangle.",
            body, RectF{170, 64, 250, 120}, wrap, Color::FromRgb(30, 30, 30));
        EndPaint(hwnd, ps, dc);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Draws the panel into a memory bitmap compatible with the screen and hands it to the layered
// window with per-pixel alpha; the panel has no paint handler of its own.
void PaintPanel(Hwnd panel, int width, int height) {
    Dc screen = GetDC(kNoWindow);
    Dc mem = CreateCompatibleDC(&screen);
    BitmapPtr bitmap = CreateCompatibleBitmap(screen, width, height);
    BitmapPtr old = mem.SelectBitmap(bitmap);
    {
        Graphics g(mem);
        g.SetTextRenderingHint(TextRenderingHint::AntiAlias);
        // Alpha 0xD0 makes the background about 81 percent opaque.
        g.FillRectangle(Color::FromArgb(0xD0202830),
                        RectF{0, 0, static_cast<float>(width), static_cast<float>(height)});
        g.DrawImage(g_emblem, RectF{16, 16, 48, 48});
        StringFormat line;
        // No wrapping with character trimming, so a line too long for the width - 90 pixel box,
        // such as the second line, ends with an ellipsis.
        line.flags = StringFormatFlagsNoWrap;
        line.trimming = StringTrimming::EllipsisCharacter;
        g.DrawString(
            "Layered window, per-pixel alpha", Font(FontFamily("Arial"), 14.0f, FontStyle::Bold),
            RectF{76, 18, static_cast<float>(width - 90), 24}, line, Color::FromArgb(0xFFE3E3E3));
        g.DrawString(u"正在下载更新，请稍候……这一行太长，会以省略号结尾",
                     Font(FontFamily(u"微软雅黑"), 11.0f),
                     RectF{76, 46, static_cast<float>(width - 90), 22}, line,
                     Color::FromArgb(0xFFDEAB1D));
    }
    LayeredUpdate update;
    update.source = &mem;
    update.blend.alphaFormat = AC_SRC_ALPHA;
    // AC_SRC_ALPHA uses each pixel's alpha, and 254 scales the whole panel just under full
    // opacity.
    update.blend.constantAlpha = 254;
    // Looked up by name; if the lookup fails the panel is left unpainted.
    auto layered = LookupUpdateLayeredWindow("User32.DLL", "UpdateLayeredWindow");
    if (layered != nullptr) {
        layered(panel, update);
    }
    // The old bitmap is selected back after the hand-over.
    mem.SelectBitmap(old);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string output = argc > 1 ? argv[1] : "screen.png";
    SetScreenSize(Size{1024, 768});
    // The emblem is made and loaded before the windows, because painting reads g_emblem.
    g_emblem = Image::FromFileUtf8(MakeEmblem());

    WindowClassOptions main;
    main.name = "VxtDemoMain";
    main.procedure = MainProc;
    main.background = Rgb(236, 238, 242);
    RegisterClass(main);
    CreateWindowOptions create;
    create.className = "VxtDemoMain";
    create.title = "Vextora platform demo";
    create.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    create.x = 120;
    create.y = 100;
    create.width = 460;
    create.height = 230;
    const Hwnd mainWindow = CreateWindowEx(create);

    WindowClassOptions panelClass;
    panelClass.name = "VxtDemoPanel";
    RegisterClass(panelClass);
    CreateWindowOptions panelCreate;
    panelCreate.className = "VxtDemoPanel";
    panelCreate.title = "panel";
    panelCreate.style = WS_POPUP;
    panelCreate.exStyle = WS_EX_LAYERED | WS_EX_TOPMOST;
    panelCreate.x = 380;
    panelCreate.y = 280;
    panelCreate.width = 420;
    panelCreate.height = 84;
    // The main window is the panel's parent, and WS_EX_TOPMOST keeps the panel above other
    // windows.
    panelCreate.parent = mainWindow;
    const Hwnd panel = CreateWindowEx(panelCreate);
    // The panel's pixels are set before it is shown; SW_SHOWNA shows it without activating it.
    PaintPanel(panel, 420, 84);
    ShowWindow(panel, SW_SHOWNA);

    // Let the main window paint, then take the picture.
    Msg msg;
    // Handles queued messages, including the main window's WM_PAINT, so the screen is drawn before
    // it is saved.
    while (PeekMessage(&msg)) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    if (!SaveScreenPng(output)) {
        std::fprintf(stderr, "ui_demo: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("ui_demo: wrote %s\n", output.c_str());
    DestroyWindow(mainWindow);
    return 0;
}
