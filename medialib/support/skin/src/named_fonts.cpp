// Fonts of the skin: the first installed family of a list, else the first
// installed font of a character set.
#include <memory>
#include <vector>

#include "mls/skin/resource_mgr.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi/handles.h"

namespace SkinControl {

namespace {

// The screen's DC for the font queries, given back when it goes.
struct ScreenDC {
    // The screen's DC, taken when the object is made and released when it goes out of scope.
    HDC hdc = plat::ui::AdoptDc(plat::ui::GetDC(plat::ui::Hwnd{}));
    ~ScreenDC() { plat::ui::ReleaseDC(plat::ui::Hwnd{}, hdc); }
};

}  // namespace

// Families are tried in order, skipping null names and families or fonts that are not available.
// The font found is local, so a heap clone is returned; the caller deletes it.
Gdiplus::Font* CreateGdiplusFont(const LPCWSTR* families, int count, float emSize, int charSet,
                                 int style, Gdiplus::Unit unit) {
    for (int i = 0; families != nullptr && i < count; ++i) {
        if (families[i] == nullptr) {
            continue;
        }
        Gdiplus::FontFamily family(families[i]);
        if (!family.IsAvailable()) {
            continue;
        }
        Gdiplus::Font font(&family, emSize, style, unit);
        if (!font.IsAvailable()) {
            continue;
        }
        Gdiplus::Font* clone = font.Clone();
        if (clone != nullptr && clone->GetLastStatus() == Gdiplus::Ok) {
            return clone;
        }
        delete clone;
    }
    // Without a usable family from the list, the first installed font of charSet is tried, then
    // one of character set 1 unless 1 was already tried.
    Gdiplus::Font* found = FindInstalledFont(emSize, charSet, style, unit);
    if (found == nullptr && charSet != 1) {
        found = FindInstalledFont(emSize, 1, style, unit);
    }
    return found;
}

// Scans the installed families in collection order and returns a clone of the first whose LOGFONT
// on the screen has the wanted character set; null when none has it.
Gdiplus::Font* FindInstalledFont(float emSize, int charSet, int style, Gdiplus::Unit unit) {
    ScreenDC screen;
    Gdiplus::Graphics graphics(screen.hdc);
    Gdiplus::InstalledFontCollection collection;
    const int count = collection.GetFamilyCount();
    if (count <= 0) {
        return nullptr;
    }
    // Room is made for count families, but only the found entries are scanned.
    std::vector<Gdiplus::FontFamily> families(count);
    int found = 0;
    if (collection.GetFamilies(count, families.data(), &found) != Gdiplus::Ok) {
        return nullptr;
    }
    for (int i = 0; i < found; ++i) {
        Gdiplus::Font font(&families[i], emSize, style, unit);
        LOGFONT logFont{};
        if (font.GetLogFontW(&graphics, &logFont) != Gdiplus::Ok ||
            logFont.lfCharSet != static_cast<BYTE>(charSet)) {
            continue;
        }
        Gdiplus::Font* clone = font.Clone();
        if (clone != nullptr && clone->GetLastStatus() == Gdiplus::Ok) {
            return clone;
        }
        delete clone;
    }
    return nullptr;
}

}  // namespace SkinControl
