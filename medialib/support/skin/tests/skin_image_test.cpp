// The skin image: BMP and GIF "IMAGE" resources through the picture route,
// its own size at an all-zero rectangle, magenta left out, a printer drawn
// straight, a failed load 0 x 0; and the outside decoder's route through
// the fake component (class, arguments, a failing load).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mls/skin/skin_image.h"
#include "platform/com/apartment.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi/handles.h"
#include "platform/ui/gdi/map_mode.h"

namespace {

namespace ui = plat::ui;

constexpr COLORREF kPaper = ui::Rgb(255, 255, 255);
constexpr COLORREF kMagenta = ui::Rgb(255, 0, 255);
// An IMAGE resource holding a PNG, which only the decoder reads.
constexpr UINT kPngAsImage = 900;

// A 120 x 80 canvas in a memory DC compatible with the screen, filled with kPaper, so each test
// draws and then reads single pixels back; any pixel still equal to kPaper was not drawn.
class SkinImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dc_.CreateCompatibleDC(nullptr);
        canvas_.Attach(ui::AdoptBitmap(ui::Bitmap::Create(120, 80)));
        // The DC's previous bitmap is kept so TearDown can select it back before canvas_ is
        // destroyed.
        old_ = dc_.SelectObject(&canvas_);
        dc_.FillSolidRect(0, 0, 120, 80, kPaper);
    }
    void TearDown() override { dc_.SelectObject(old_); }

    // A 24-bit BMP file: the left half magenta, the right half red.
    std::u16string WriteHalfMagentaBmp() {
        const char* root = std::getenv("VXT_ROOT");
        const std::string path = std::string(root != nullptr ? root : ".") + "/half_magenta.bmp";
        const int w = 8;
        const int h = 4;
        std::string s = "BM";
        auto put = [&s](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) {
                s += static_cast<char>((v >> (8 * i)) & 0xFF);
            }
        };
        // The file size is the 54 header bytes plus 8 * 3 * 4 = 96 pixel bytes, 150 in all; a row
        // of 24 bytes is already a multiple of four, so no row padding is written.
        put(54 + w * 3 * h, 4);
        put(0, 4);
        // The pixel data starts right after the 14-byte file header and the 40-byte info header.
        put(54, 4);
        put(40, 4);
        put(w, 4);
        put(h, 4);
        put(1, 2);
        put(24, 2);
        // Compression, image size, both resolutions and both palette counts are all zero.
        for (int i = 0; i < 6; ++i) {
            put(0, 4);
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // BMP pixels are stored blue, green, red: FF 00 FF is magenta and 00 00 FF is red,
                // so columns 0-3 are magenta and 4-7 red; every row is the same, so the bottom-up
                // row order does not matter.
                s += x < w / 2 ? std::string("\xff\x00\xff", 3) : std::string("\x00\x00\xff", 3);
            }
        }
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(s.data(), 1, s.size(), f);
        std::fclose(f);
        // Each byte of the path becomes one char16_t.
        return std::u16string(path.begin(), path.end());
    }

    CDC dc_;
    CBitmap canvas_;
    CBitmap* old_ = nullptr;
};

TEST_F(SkinImageTest, BmpAndGifResourcesLoadAndDrawWithoutADecoder) {
    CSkinImage bmp;
    ASSERT_TRUE(bmp.LoadFromResource(205));
    EXPECT_FALSE(bmp.UsesDecoder());
    EXPECT_EQ(bmp.GetSize(&dc_).cx, 16);
    EXPECT_EQ(bmp.GetSize(&dc_).cy, 16);
    EXPECT_EQ(bmp.GetSize().cx, 16);  // the screen's resolution
    long hw = 0;
    long hh = 0;
    // Hundredths of a millimetre: 16 * 2540 / 96 = 423.3, truncated to 423.
    bmp.GetHimetricSize(&hw, &hh);
    EXPECT_EQ(hw, 423);  // 16 pixels at 96 per inch
    // An all-zero rectangle: the picture's own size at (0, 0).
    EXPECT_TRUE(bmp.Draw(&dc_, 0, 0, 0, 0));
    EXPECT_NE(dc_.GetPixel(0, 0), kPaper);
    EXPECT_NE(dc_.GetPixel(15, 15), kPaper);
    // Drawn at its own 16 x 16 size: pixel (15, 15) is covered and (16, 16) is not.
    EXPECT_EQ(dc_.GetPixel(16, 16), kPaper);
    // Stretched into a rectangle.
    EXPECT_TRUE(bmp.Draw(dc_.GetSafeHdc(), 40, 0, 80, 40));
    EXPECT_NE(dc_.GetPixel(79, 39), kPaper);
    EXPECT_EQ(dc_.GetPixel(80, 40), kPaper);

    CSkinImage gif;
    ASSERT_TRUE(gif.LoadFromResource(222));
    EXPECT_EQ(gif.GetSize(dc_.GetSafeHdc()).cx, 16);
    EXPECT_NE(gif.GetPicture(), nullptr);
}

TEST_F(SkinImageTest, AFailedLoadIsZeroByZeroAndDrawsNothing) {
    CSkinImage missing;
    EXPECT_FALSE(missing.LoadFromResource(999));
    // Without a registered decoder the picture route cannot read the PNG bytes, so the load fails.
    EXPECT_FALSE(missing.LoadFromResource(kPngAsImage));  // no decoder for the PNG
    EXPECT_EQ(missing.GetSize(&dc_).cx, 0);
    EXPECT_EQ(missing.GetSize(&dc_).cy, 0);
    EXPECT_FALSE(missing.Draw(&dc_, 0, 0, 10, 10));
    EXPECT_FALSE(missing.LoadFromFile(u"no such file.bmp"));
    EXPECT_FALSE(missing.LoadFromFile(nullptr));
}

TEST_F(SkinImageTest, MagentaIsLeftOutOfATransparentDrawExceptOnAPrinter) {
    CSkinImage image;
    ASSERT_TRUE(image.LoadFromFile(WriteHalfMagentaBmp().c_str()));
    // The canvas is made blue so that a pixel left out under magenta reads back as blue.
    dc_.FillSolidRect(0, 0, 120, 80, ui::Rgb(0, 0, 255));
    EXPECT_TRUE(image.DrawTransparent(&dc_, 10, 10, 8, 4));
    EXPECT_EQ(dc_.GetPixel(11, 11), ui::Rgb(0, 0, 255));  // kept under magenta
    EXPECT_EQ(dc_.GetPixel(16, 11), ui::Rgb(255, 0, 0));
    // (9, 9) lies outside the 8 x 4 rectangle drawn at (10, 10).
    EXPECT_EQ(dc_.GetPixel(9, 9), ui::Rgb(0, 0, 255));

    // While the DC counts as a printer, a transparent Draw draws the image straight, so magenta
    // reaches the canvas at (31, 11).
    ui::SetPrinting(*dc_.dc(), true);
    EXPECT_TRUE(image.Draw(&dc_, 30, 10, 38, 14, TRUE));
    ui::SetPrinting(*dc_.dc(), false);
    EXPECT_EQ(dc_.GetPixel(31, 11), kMagenta);
    EXPECT_EQ(dc_.GetPixel(36, 11), ui::Rgb(255, 0, 0));
}

TEST_F(SkinImageTest, ACopyPastTheLayersLimitsDrawsNothing) {
    CSkinImage image;
    ASSERT_TRUE(image.LoadFromFile(WriteHalfMagentaBmp().c_str()));
    // The transparent copy's bitmap would reach to (right, bottom).
    EXPECT_TRUE(image.Draw(&dc_, 1000000, 1000000, 1000008, 1000004, TRUE));
    CMemTransDC copy(&dc_, RECT{0, 0, 1 << 20, 1 << 20});
    // A 1 << 20 = 1048576 pixel square is past the limit, so the copy falls back to unbuffered.
    EXPECT_FALSE(copy.IsBuffered());
    EXPECT_EQ(dc_.GetPixel(0, 0), kPaper);
}

// ---- The decoder's route, through the fake component.

class SkinDecoderTest : public SkinImageTest {
protected:
    void SetUp() override {
        SkinImageTest::SetUp();
        ASSERT_EQ(plat::com::CoInitialize(), plat::S_OK);
        const std::string self = plat::GetModuleFileNameA();
        library_ =
            plat::LoadLibrary(self.substr(0, self.find_last_of('\\') + 1) + "FakeImageDecoder.dll");
        ASSERT_NE(library_, nullptr);
        auto reg = reinterpret_cast<plat::HResult (*)()>(
            plat::GetProcAddress(library_, "DllRegisterServer"));
        // Registering makes the fake component the decoder that CSkinImage creates.
        ASSERT_EQ(reg(), plat::S_OK);
        log_ = reinterpret_cast<std::string* (*)()>(
            plat::GetProcAddress(library_, "FakeDecoderLog"))();
        failLoads_ = reinterpret_cast<void (*)(bool)>(
            plat::GetProcAddress(library_, "FakeDecoderFailLoads"));
        // Cleared so that each test's log holds only its own calls.
        log_->clear();
    }
    void TearDown() override {
        // Reset while the library is still loaded: failLoads_ points into it, and the next test
        // must start with loads succeeding.
        failLoads_(false);
        plat::FreeLibrary(library_);
        plat::com::CoUninitialize();
        SkinImageTest::TearDown();
    }

    plat::LibraryHandle library_ = nullptr;
    std::string* log_ = nullptr;
    void (*failLoads_)(bool) = nullptr;
};

TEST_F(SkinDecoderTest, WhatThePicturesCannotReadGoesToTheDecoder) {
    {
        CSkinImage bmp;  // the picture route serves: no decoder call
        ASSERT_TRUE(bmp.LoadFromResource(205));
        // An empty log shows that a BMP never reaches the decoder.
        EXPECT_EQ(*log_, "");

        CSkinImage png;
        ASSERT_TRUE(png.LoadFromResource(kPngAsImage, u"PNG"));
        EXPECT_TRUE(png.UsesDecoder());
        EXPECT_EQ(png.GetSize(&dc_).cx, 40);
        EXPECT_EQ(png.GetSize(&dc_).cy, 30);
        EXPECT_TRUE(png.Draw(&dc_, 5, 6, 25, 16));
        EXPECT_EQ(dc_.GetPixel(5, 6), ui::Rgb(0, 160, 0));
        EXPECT_EQ(png.GetPicture(), nullptr);
        // The two size lines come from the two GetSize calls; the draw gets a width and height, 25
        // - 5 = 20 and 16 - 6 = 10, from the right and bottom passed in.
        EXPECT_EQ(*log_,
                  "factory made\ncreate image\nload resource found format 4 module given\n"
                  "size\nsize\ndraw 5 6 20 10\n");

        // A missing resource falls back to the picture route and fails.
        log_->clear();
        CSkinImage missing;
        EXPECT_FALSE(missing.LoadFromResource(999));
        EXPECT_FALSE(missing.UsesDecoder());
        // The factory already exists from the png image above, so only the image creation is
        // logged, with no load line.
        EXPECT_EQ(*log_, "create image\n");
        log_->clear();
    }
    // The factory goes with the images.
    EXPECT_NE(log_->find("factory released"), std::string::npos);
}

TEST_F(SkinDecoderTest, AFailingDecoderLoadIsAFailure) {
    failLoads_(true);
    CSkinImage image;
    EXPECT_FALSE(image.LoadFromResource(kPngAsImage));
    EXPECT_FALSE(image.UsesDecoder());
    EXPECT_EQ(image.GetSize(&dc_).cx, 0);
    EXPECT_EQ(*log_, "factory made\ncreate image\nload resource found format 0 module given\n");
    log_->clear();
    EXPECT_FALSE(image.LoadFromFile(u"C:\\skins\\x.png"));
    // Loading again first releases the decoder image held from the previous attempt.
    EXPECT_EQ(*log_, "image released\ncreate image\nload file C:\\skins\\x.png\n");
}

TEST_F(SkinDecoderTest, TheFactoryGoesWithTheLastImageHoweverOftenItLoaded) {
    {
        CSkinImage image;
        image.LoadFromResource(kPngAsImage);
        image.LoadFromResource(kPngAsImage);
    }
    log_->clear();
    CSkinImage next;
    next.LoadFromResource(kPngAsImage);
    // A log that starts with "factory made" shows the factory was released when the image that
    // loaded twice was destroyed.
    EXPECT_EQ(log_->rfind("factory made\n", 0), 0u) << *log_;
}

}  // namespace
