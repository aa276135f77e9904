// Icons from the program's own icon groups and file, drawn with alpha; the
// small icon of a file type through the registry; the pseudo-modules of
// the system libraries.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "platform/library.h"
#include "platform/module_handle.h"
#include "platform/registry.h"
#include "platform/ui/gdi/icons.h"

namespace ui = plat::ui;

namespace {

// Gets the running program's own path. A null module means the program itself, and n is the number
// of characters written.
std::u16string ProgramFile() {
    char16_t buffer[1024];
    const uint32_t n = plat::GetModuleFileNameW(nullptr, buffer, 1024);
    return std::u16string(buffer, n);
}

// The fixture icons: a red (group 128) or blue (129) disc with a white
// top-left quarter, transparent corners.
TEST(Icons, FromModuleAndFileAtTheSizeAsked) {
    ui::HICON small = ui::LoadIconFromModule(nullptr, 128, 16, 16);
    // A width and height of 0 pick the default large size, which the check below expects to be 32
    // pixels.
    ui::HICON large = ui::LoadIconFromModule(nullptr, 128, 0, 0);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(ui::IconBitmap(small)->Width(), 16);
    EXPECT_EQ(ui::IconBitmap(large)->Width(), 32);
    EXPECT_EQ(ui::IconBitmap(small)->Pixel(0, 0), 0u);  // a corner: transparent
    EXPECT_EQ(ui::IconBitmap(small)->Pixel(12, 12), 0xFFC81E1Eu);
    // Group 130 does not exist, so loading returns nullptr.
    EXPECT_EQ(ui::LoadIconFromModule(nullptr, 130, 16, 16), nullptr);

    // By index from the program file: 0 is group 128, 1 is group 129.
    EXPECT_EQ(ui::ExtractIconExW(ProgramFile().c_str(), -1, nullptr, nullptr, 0), 2u);
    ui::HICON byIndex = nullptr;
    ASSERT_EQ(ui::ExtractIconExW(ProgramFile().c_str(), 1, nullptr, &byIndex, 1), 1u);
    EXPECT_EQ(ui::IconBitmap(byIndex)->Pixel(12, 12), 0xFF1E1EC8u);
    // Index 2 is past the two groups, so nothing is extracted. A missing file likewise gives 0.
    EXPECT_EQ(ui::ExtractIconExW(ProgramFile().c_str(), 2, nullptr, &byIndex, 1), 0u);
    EXPECT_EQ(ui::ExtractIconExW(u"/no/such/program", 0, nullptr, &byIndex, 1), 0u);

    // Drawn with its alpha over a grey DC, scaled as asked.
    ui::Dc dc = ui::CreateCompatibleDC(nullptr);
    ui::BitmapPtr target = ui::Bitmap::Create(20, 20);
    target->Fill(0xFF808080u);
    dc.SelectBitmap(target);
    // The icon is drawn at 2,2. Target pixel (2,2) is the icon's transparent corner, (14,14) is
    // icon pixel (12,12) in the red disc, and (5,5) is icon pixel (3,3) in the white quarter.
    ASSERT_TRUE(ui::DrawIconEx(ui::HandleOf(dc), 2, 2, small, 16, 16, 0, nullptr, ui::DI_NORMAL));
    EXPECT_EQ(target->Pixel(2, 2), 0xFF808080u);
    EXPECT_EQ(target->Pixel(14, 14), 0xFFC81E1Eu);
    EXPECT_EQ(target->Pixel(5, 5), 0xFFFFFFFFu);

    for (ui::HICON icon : {small, large, byIndex}) {
        EXPECT_TRUE(ui::DestroyIcon(icon));
        EXPECT_FALSE(ui::DestroyIcon(icon));  // twice: refused
    }
    // Drawing a destroyed handle fails and draws nothing.
    EXPECT_FALSE(ui::DrawIconEx(ui::HandleOf(dc), 0, 0, small, 16, 16, 0, nullptr, ui::DI_NORMAL));
}

TEST(Icons, SmallIconOfAFileTypeFromItsDefaultIcon) {
    using namespace plat;
    HKey ext{};
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u".vxtprobe", KEY_ALL_ACCESS, &ext, nullptr),
              ERROR_SUCCESS);
    // The extension key's default value names the class, and the class's DefaultIcon value names
    // the file and icon index.
    const std::u16string cls = u"VxtProbe.File";
    // The byte size includes the terminator, at two bytes per char16_t.
    RegSetValueExW(ext, u"", REG_SZ, cls.c_str(), static_cast<uint32_t>((cls.size() + 1) * 2));
    RegCloseKey(ext);
    HKey icon{};
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"VxtProbe.File\\DefaultIcon", KEY_ALL_ACCESS,
                              &icon, nullptr),
              ERROR_SUCCESS);
    // The quoted program path followed by ",1" picks the second group, the blue disc checked
    // below.
    const std::u16string value = u"\"" + ProgramFile() + u"\",1";
    RegSetValueExW(icon, u"", REG_SZ, value.c_str(), static_cast<uint32_t>((value.size() + 1) * 2));
    RegCloseKey(icon);

    ui::SHFILEINFOW info;
    // SHGFI_USEFILEATTRIBUTES lets the path be resolved by its extension alone, so the file need
    // not exist.
    ASSERT_NE(
        ui::SHGetFileInfoW(u"C:\\Videos\\show.vxtprobe", 0, &info, sizeof info,
                           ui::SHGFI_ICON | ui::SHGFI_SMALLICON | ui::SHGFI_USEFILEATTRIBUTES),
        0u);
    ASSERT_NE(info.hIcon, nullptr);
    EXPECT_EQ(ui::IconBitmap(info.hIcon)->Width(), 16);
    EXPECT_EQ(ui::IconBitmap(info.hIcon)->Pixel(12, 12), 0xFF1E1EC8u);
    ui::DestroyIcon(info.hIcon);
    // An extension with no class entry gives 0.
    EXPECT_EQ(ui::SHGetFileInfoW(u"C:\\x.unknownext", 0, &info, sizeof info, ui::SHGFI_ICON), 0u);
}

TEST(SystemModules, UserLibraryAnswersAndTheThemeLibraryOffersBufferedPaintOnly) {
    plat::HMODULE user = plat::LoadLibraryW(u"USER32.DLL");
    ASSERT_NE(user, nullptr);
    // Names match regardless of case, and a second load returns the same handle with one more
    // reference.
    EXPECT_EQ(plat::LoadLibraryW(u"user32.dll"), user);
    EXPECT_NE(plat::GetProcAddress(user, "UpdateLayeredWindow"), nullptr);
    EXPECT_NE(plat::GetProcAddress(user, "SetLayeredWindowAttributes"), nullptr);
    EXPECT_EQ(plat::GetProcAddress(user, "NoSuchEntry"), nullptr);
    plat::HMODULE theme = plat::LoadLibraryW(u"UxTheme.dll");
    ASSERT_NE(theme, nullptr);
    for (const char* name : {"BeginBufferedPaint", "BufferedPaintSetAlpha", "EndBufferedPaint"}) {
        EXPECT_NE(plat::GetProcAddress(theme, name), nullptr) << name;
    }
    // Only the buffered-paint entries exist; other theme functions are absent.
    EXPECT_EQ(plat::GetProcAddress(theme, "DrawThemeParentBackground"), nullptr);
    EXPECT_TRUE(plat::FreeLibrary(theme));
    // User32 was loaded twice, so two frees succeed.
    EXPECT_TRUE(plat::FreeLibrary(user));
    EXPECT_TRUE(plat::FreeLibrary(user));
    EXPECT_FALSE(plat::FreeLibrary(user));  // both loads given back: gone
}

}  // namespace
