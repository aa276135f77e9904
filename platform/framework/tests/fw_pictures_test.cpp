// Pictures and the GDI+ calls: BMP and GIF "IMAGE" resources through a
// memory file, an archive stream and OleLoadPicture (size in HIMETRIC,
// upright and flipped renders, transparency), malformed pictures failing
// cleanly, GDI+ bitmaps from streams with the GetHBITMAP alpha rule, blank
// bitmaps drawn into and onto a DC, fonts and their LOGFONT, the installed
// collection, encoders, global memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/com/stream.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_file.h"
#include "platform/framework/fw_gdiplus.h"
#include "platform/framework/fw_picture.h"
#include "platform/module_resources.h"

using namespace plat::fw;
namespace ui = plat::ui;
namespace com = plat::com;
using plat::HResult;

namespace {

// Looks the resource up in the program's own module, since the module argument is null. When
// locking gives no pointer, an empty vector comes back. Otherwise the bytes are copied into the
// vector, so the result outlives the resource handle.
std::vector<uint8_t> Resource(uint32_t id, const char16_t* type) {
    HRSRC r = plat::FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    const auto* p = static_cast<const uint8_t*>(plat::LockResource(plat::LoadResource(nullptr, r)));
    return p == nullptr ? std::vector<uint8_t>()
                        : std::vector<uint8_t>(p, p + plat::SizeofResource(nullptr, r));
}

// The bytes in a global-memory stream that frees its block when released.
com::IStream* StreamOf(const std::vector<uint8_t>& bytes, HGLOBAL* block = nullptr) {
    // The block is exactly the size of the bytes. It is locked only long enough to copy them in
    // and is unlocked before the stream takes it over.
    HGLOBAL b = plat::GlobalAlloc(plat::GMEM_MOVEABLE, bytes.size());
    std::memcpy(plat::GlobalLock(b), bytes.data(), bytes.size());
    plat::GlobalUnlock(b);
    com::IStream* stream = nullptr;
    // Passing true makes the stream own the block, so releasing the last stream reference frees
    // it. The checks after Release in the GdiplusStandIn and GlobalMemory tests depend on this.
    EXPECT_EQ(com::CreateStreamOnHGlobal(b, true, &stream), plat::S_OK);
    // Callers ask for the handle only to inspect it after the stream is gone. At that point the
    // handle is stale and is only passed to GlobalFlags.
    if (block != nullptr) {
        *block = b;
    }
    return stream;
}

// The skin's way: resource bytes in a memory file, read through an archive.
HResult LoadPicture(const std::vector<uint8_t>& bytes, IPicture** out) {
    // The file and the archive live on this stack frame, so the stream built on them is released
    // before returning. The tests use the picture after this returns, so the loaded picture does
    // not depend on the stream.
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    // The third argument is the archive's buffer size.
    CArchive archive(&file, CArchive::load, 4096);
    auto* stream = new CArchiveStream(&archive);
    // This AddRef and the Release after the load bracket this function's own hold on the
    // heap-allocated stream.
    stream->AddRef();
    const HResult hr =
        OleLoadPicture(stream, 0, FALSE, IPicture::kIid, reinterpret_cast<void**>(out));
    stream->Release();
    return hr;
}

// A memory DC with a w by h bitmap selected into it and filled with one colour. Renders land in
// the bitmap, and CopyPixels reads them back top row first, left to right.
struct Canvas {
    ui::Dc dc = ui::CreateCompatibleDC(nullptr);
    ui::BitmapPtr bitmap;
    Canvas(int w, int h, uint32_t fill) : bitmap(ui::Bitmap::Create(w, h)) {
        bitmap->Fill(fill);
        dc.SelectBitmap(bitmap);
    }
};

// The colours are written as 0xAARRGGBB, all fully opaque.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu,
                   kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kMagenta = 0xFFFF00FFu,
                   kGrey = 0xFF808080u;

TEST(Pictures, BmpAndGifLoadSizeAndRender) {
    struct Case {
        uint32_t id;
        const char* what;
        uint32_t lastPixel;  // the image's bottom-right pixel over grey
    };
    // Each resource is a 3 by 2 image: red, green, blue over white, black and magenta. In the GIF,
    // magenta is the transparent colour, so the grey canvas shows through at that pixel.
    const Case cases[] = {{1, "8-bit", kMagenta},
                          {2, "24-bit", kMagenta},
                          {3, "24-bit top-down", kMagenta},
                          {4, "32-bit bit fields", kMagenta},
                          {5, "GIF, magenta transparent", kGrey}};
    for (const Case& c : cases) {
        IPicture* picture = nullptr;
        ASSERT_EQ(LoadPicture(Resource(c.id, u"IMAGE"), &picture), plat::S_OK) << c.what;
        int32_t w = 0;
        int32_t h = 0;
        picture->get_Width(&w);
        picture->get_Height(&h);
        // The size is in HIMETRIC, rounded. Width: 3 * 2540 / 96 = 79.375 gives 79. Height: 2 *
        // 2540 / 96 = 52.9 gives 53.
        EXPECT_EQ(w, 79) << c.what;  // 3 pixels at 96 per inch
        EXPECT_EQ(h, 53) << c.what;
        Canvas canvas(3, 2, kGrey);
        HDC hdc = ui::HandleOf(canvas.dc);
        // Starting at source y = h with height -h reads the picture downward from its top. The
        // expected vector therefore lists the top row first.
        ASSERT_EQ(picture->Render(hdc, 0, 0, 3, 2, 0, h, w, -h, nullptr), plat::S_OK);
        const std::vector<uint32_t> upright = {kRed, kGreen, kBlue, kWhite, kBlack, c.lastPixel};
        EXPECT_EQ(canvas.bitmap->CopyPixels(), upright) << c.what;
        // A positive source height reads it bottom side up.
        canvas.bitmap->Fill(kGrey);
        picture->Render(hdc, 0, 0, 3, 2, 0, 0, w, h, nullptr);
        // With a positive height, the bottom row (white, black, last) lands in the canvas's top
        // row.
        const std::vector<uint32_t> flipped = {kWhite, kBlack, c.lastPixel, kRed, kGreen, kBlue};
        EXPECT_EQ(canvas.bitmap->CopyPixels(), flipped) << c.what;
        uint32_t handle = 0;
        picture->get_Handle(&handle);
        // get_Handle yields a 32-bit value. It is widened through uintptr_t before being treated
        // as a GDI object, and its type must be a bitmap.
        EXPECT_EQ(ui::GetObjectType(reinterpret_cast<HGDIOBJ>(uintptr_t{handle})), ui::OBJ_BITMAP);
        picture->Release();
    }
    // One inch either way: 96 pixels is 2540 HIMETRIC.
    EXPECT_EQ(PixelsToHimetric(96), 2540);
    EXPECT_EQ(HimetricToPixels(2540), 96);
}

TEST(Pictures, MalformedPicturesFailCleanly) {
    const std::vector<uint8_t> bmp = Resource(2, u"IMAGE");
    const std::vector<uint8_t> gif = Resource(5, u"IMAGE");
    // Takes the vector by value and overwrites bytes starting at the given offset, so each case
    // starts from an unmodified copy. The offset plus the patch length must lie inside the vector.
    auto patched = [](std::vector<uint8_t> b, size_t at, std::vector<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<ptrdiff_t>(at));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"PNG (not an OLE picture)", Resource(6, u"PNG")},
        {"BMP cut in its rows", std::vector<uint8_t>(bmp.begin(), bmp.end() - 5)},
        {"BMP cut in its header", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 20)},
        {"BMP of 2^31 columns", patched(bmp, 18, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"BMP with 0 rows", patched(bmp, 22, {0, 0, 0, 0})},
        {"BMP with a header of 7 bytes", patched(bmp, 14, {7, 0, 0, 0})},
        {"BMP of 12 bits", patched(bmp, 28, {12, 0})},
        {"BMP run-length", patched(bmp, 30, {1, 0, 0, 0})},
        {"BMP data past the end", patched(bmp, 10, {0xF0, 0xFF, 0, 0})},
        {"BMP palette past the end", patched(Resource(1, u"IMAGE"), 46, {0, 1, 0, 0})},
        {"GIF cut", std::vector<uint8_t>(gif.begin(), gif.begin() + 30)},
        {"GIF without an image", patched(gif, 37, {0x3B})},
        {"GIF of 65535 x 65535", patched(gif, 6, {0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        IPicture* picture = nullptr;
        // Every case must return CTL_E_INVALIDPICTURE and leave the out pointer null, so no partly
        // built picture reaches the caller.
        EXPECT_EQ(LoadPicture(c.bytes, &picture), CTL_E_INVALIDPICTURE) << c.what;
        EXPECT_EQ(picture, nullptr) << c.what;
    }
    EXPECT_EQ(OleLoadPicture(nullptr, 0, FALSE, IPicture::kIid, nullptr), plat::E_POINTER);
}

TEST(GdiplusStandIn, BitmapFromStreamKeepsPremultipliedAlphaOverBlack) {
    using namespace Gdiplus;
    const std::vector<uint8_t> png = Resource(6, u"PNG");
    HGLOBAL block = nullptr;
    com::IStream* early = StreamOf(png, &block);
    // Built before GdiplusStartup, the bitmap only records GdiplusNotInitialized.
    Bitmap notStarted(early, FALSE);
    EXPECT_EQ(notStarted.GetLastStatus(), GdiplusNotInitialized);
    early->Release();
    // The block is already freed after the one Release here. This shows that the failed bitmap
    // kept no reference to the stream.
    EXPECT_EQ(plat::GlobalFlags(block), plat::GMEM_INVALID_HANDLE);  // freed with the stream

    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    // The colour-management flag must make no difference to the decoded pixels.
    for (BOOL icm : {FALSE, TRUE}) {
        com::IStream* stream = StreamOf(png);
        Bitmap* bitmap = Bitmap::FromStream(stream, icm);
        // The stream is released straight after FromStream, yet the bitmap is read afterwards. It
        // must therefore not need the stream once it is built.
        stream->Release();
        ASSERT_EQ(bitmap->GetLastStatus(), Ok);
        EXPECT_EQ(bitmap->GetWidth(), 3u);
        HBITMAP h = nullptr;
        // Over black, blending with a premultiplied pixel leaves the pixel unchanged, so the alpha
        // stays in the HBITMAP. The white background below shows that any other colour is composed
        // to opaque.
        ASSERT_EQ(bitmap->GetHBITMAP(Color(0xFF000000u), &h), Ok);
        const ui::BitmapPtr pixels = ui::BitmapOf(h);
        EXPECT_EQ(pixels->Pixel(0, 0), kRed);
        EXPECT_EQ(pixels->Pixel(1, 0), 0x80008000u);  // half green over black, alpha kept
        EXPECT_EQ(pixels->Pixel(2, 0), 0u);           // transparent stays 0
        BITMAP bm;
        // GetObjectW must fill a whole BITMAP and report its byte count.
        ASSERT_EQ(ui::GetObjectW(h, sizeof bm, &bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmBitsPixel, 32);
        ui::DeleteObject(h);
        ASSERT_EQ(bitmap->GetHBITMAP(Color(0xFFFFFFFFu), &h), Ok);
        EXPECT_EQ(ui::BitmapOf(h)->Pixel(2, 0), kWhite);  // over white: opaque
        ui::DeleteObject(h);
        delete bitmap;
    }
    // BMP and GIF streams too; junk gives a status.
    for (uint32_t id : {2u, 5u}) {
        com::IStream* stream = StreamOf(Resource(id, u"IMAGE"));
        Bitmap bitmap(stream);
        stream->Release();
        EXPECT_EQ(bitmap.GetLastStatus(), Ok) << id;
        EXPECT_EQ(bitmap.GetHeight(), 2u);
    }
    // A missing file is reported as a status on the object, not as a failure to construct it.
    Bitmap missing(u"/no/such/picture.png");
    EXPECT_EQ(missing.GetLastStatus(), FileNotFound);
    GdiplusShutdown(token);
    // The second call reuses a token that has already been shut down.
    GdiplusShutdown(token);  // a second shut-down changes nothing
}

TEST(GdiplusStandIn, FontsCollectionAndEncoders) {
    using namespace Gdiplus;
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    FontFamily tahoma(u"Tahoma");
    ASSERT_TRUE(tahoma.IsAvailable());
    // An 8 point bold font.
    Font font(&tahoma, 8.0f, FontStyleBold, UnitPoint);
    Font* clone = font.Clone();
    ASSERT_EQ(clone->GetLastStatus(), Ok);
    HDC screen = ui::AdoptDc(ui::GetDC(ui::kNoWindow));
    Graphics graphics(screen);
    LOGFONTW lf;
    ASSERT_EQ(clone->GetLogFontW(&graphics, &lf), Ok);
    // At 96 pixels per inch, 8 * 96 / 72 = 10.67, which rounds to 11. The negative sign asks for
    // character height rather than cell height.
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_EQ(lf.lfWeight, 700);
    // 700 is the bold weight and 1 is DEFAULT_CHARSET.
    EXPECT_EQ(lf.lfCharSet, 1);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Tahoma");
    delete clone;
    // The GDI font made from it draws in the same family.
    HFONT gdi = ui::CreateFontIndirectW(&lf);
    EXPECT_EQ(ui::FontOf(gdi)->face, "Tahoma");
    ui::DeleteObject(gdi);
    ui::ReleaseDC(ui::kNoWindow, screen);

    FontFamily unknown(u"No Such Family 42");
    // A family that is not found passes its status on to a Font built from it. A Font built by
    // name instead falls back to the generic sans-serif family.
    EXPECT_EQ(unknown.GetLastStatus(), FontFamilyNotFound);
    Font none(&unknown, 8.0f);
    EXPECT_EQ(none.GetLastStatus(), FontFamilyNotFound);
    // By name, an unknown family gives the generic sans-serif one.
    Font byName(u"No Such Family 42", 8.0f);
    EXPECT_EQ(byName.GetLastStatus(), Ok);
    EXPECT_EQ(byName.font().family().resolvedName(),
              ui::FontFamily::GenericSansSerif().resolvedName());
    EXPECT_EQ(Font(u"Tahoma", 8.0f).font().family().requestedName(), "Tahoma");

    InstalledFontCollection installed;
    const int count = installed.GetFamilyCount();
    ASSERT_GT(count, 0);
    std::vector<FontFamily> a(static_cast<size_t>(count));
    std::vector<FontFamily> b(static_cast<size_t>(count));
    int found = 0;
    // Both calls must return the same families in the same order. The strict less-than check also
    // requires names sorted with no duplicates.
    ASSERT_EQ(installed.GetFamilies(count, a.data(), &found), Ok);
    EXPECT_EQ(found, count);
    installed.GetFamilies(count, b.data(), &found);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(a[i].family().resolvedName(), b[i].family().resolvedName());
        if (i > 0) {
            EXPECT_LT(a[i - 1].family().resolvedName(), a[i].family().resolvedName());
        }
    }

    UINT n = 0;
    UINT bytes = 0;
    ASSERT_EQ(GetImageEncodersSize(&n, &bytes), Ok);
    // A raw byte buffer is used because the size call reports the total bytes, which exceed n
    // entries. One byte too few must be refused.
    std::vector<uint8_t> buffer(bytes);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    EXPECT_EQ(GetImageEncoders(n, bytes - 1, codecs), InvalidParameter);
    ASSERT_EQ(GetImageEncoders(n, bytes, codecs), Ok);
    EXPECT_EQ(std::u16string(codecs[0].MimeType), u"image/png");
    GdiplusShutdown(token);
}

TEST(GdiplusStandIn, ABlankBitmapTakesClippedDrawingAndDrawsOntoADcWithItsAlpha) {
    using namespace Gdiplus;
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    com::IStream* stream = StreamOf(Resource(6, u"PNG"));  // red, half green, clear
    Bitmap strip(stream);
    stream->Release();

    // A new 6 by 2 bitmap starts fully transparent, which the 0 read at (4, 1) relies on.
    Bitmap blank(6, 2, PixelFormat32bppARGB);
    ASSERT_EQ(blank.GetLastStatus(), Ok);
    EXPECT_EQ(blank.GetWidth(), 6u);
    Graphics onBlank(&blank);
    EXPECT_EQ(onBlank.DrawImage(&strip, 0, 0), Ok);
    ASSERT_EQ(onBlank.SetClip(Rect(0, 0, 4, 2)), Ok);
    // The strip covers x = 3..5 in row 1. The clip ends before x = 4, so only red at (3, 1) is
    // drawn and (4, 1) stays 0.
    EXPECT_EQ(onBlank.DrawImage(&strip, 3, 1), Ok);  // only its first pixel is inside
    EXPECT_EQ(blank.image().bitmap()->Pixel(3, 1), kRed);
    EXPECT_EQ(blank.image().bitmap()->Pixel(4, 1), 0u);

    Canvas target(8, 4, kWhite);
    Graphics onDc(ui::HandleOf(target.dc));
    EXPECT_EQ(onDc.DrawImage(&blank, 2, 1), Ok);
    EXPECT_EQ(target.bitmap->Pixel(2, 1), kRed);
    // Each white channel is scaled by 1 - 0x80/255, giving 0x7F. Green then adds its premultiplied
    // 0x80: 0x7F + 0x80 = 0xFF.
    EXPECT_EQ(target.bitmap->Pixel(3, 1), 0xFF7FFF7Fu);  // half green over white
    EXPECT_EQ(target.bitmap->Pixel(4, 1), kWhite);       // clear keeps the target

    // A zero width is refused. A Graphics on the failed bitmap, or a null image, fails draws with
    // the same status.
    Bitmap bad(0, 2);
    EXPECT_EQ(bad.GetLastStatus(), InvalidParameter);
    Graphics none(&bad);
    EXPECT_EQ(none.DrawImage(&strip, 0, 0), InvalidParameter);
    EXPECT_EQ(onDc.DrawImage(nullptr, 0, 0), InvalidParameter);
    GdiplusShutdown(token);
}

TEST(GlobalMemory, BlocksAndStreams) {
    // GHND gives a moveable block filled with zeros, as the read of p[3] checks.
    HGLOBAL h = plat::GlobalAlloc(plat::GHND, 4);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<uint8_t*>(plat::GlobalLock(h));
    EXPECT_EQ(p[3], 0);
    // The flags carry the lock count, which is 1 after the single lock.
    EXPECT_EQ(plat::GlobalFlags(h), 1u);
    EXPECT_EQ(plat::GlobalReAlloc(h, 64, plat::GMEM_MOVEABLE), nullptr);  // locked
    // Unlock returns false once the lock count drops to zero. The reallocation after it is then
    // allowed and keeps the same handle.
    EXPECT_FALSE(plat::GlobalUnlock(h));
    EXPECT_EQ(plat::GlobalReAlloc(h, 64, plat::GMEM_MOVEABLE), h);
    EXPECT_EQ(plat::GlobalSize(h), 64u);
    // Free returns null on success and gives the handle back when it refuses.
    EXPECT_EQ(plat::GlobalFree(h), nullptr);
    EXPECT_EQ(plat::GlobalFree(h), h);  // stale: refused
    EXPECT_EQ(plat::GlobalLock(h), nullptr);
    EXPECT_EQ(plat::GlobalAlloc(0, plat::kMaxGlobalBlock + 1), nullptr);

    com::IStream* stream = nullptr;
    // With a null block, the stream allocates its own and frees it on release.
    ASSERT_EQ(com::CreateStreamOnHGlobal(nullptr, true, &stream), plat::S_OK);
    uint32_t written = 0;
    stream->Write("abcdef", 6, &written);
    uint64_t at = 0;
    // Seeking -4 from the end of the 6 written bytes puts the position at 2.
    stream->Seek(-4, com::STREAM_SEEK_END, &at);
    EXPECT_EQ(at, 2u);
    char back[8] = {};
    uint32_t read = 0;
    // Asking for 8 bytes with only 4 left returns S_FALSE and reports the 4 bytes read.
    EXPECT_EQ(stream->Read(back, 8, &read), plat::S_FALSE);
    EXPECT_EQ(std::string(back, read), "cdef");
    EXPECT_NE(stream->Seek(-1, com::STREAM_SEEK_SET, nullptr), plat::S_OK);
    HGLOBAL under = nullptr;
    ASSERT_EQ(com::GetHGlobalFromStream(stream, &under), plat::S_OK);
    // The block is sized to the bytes written, not to any larger growth.
    EXPECT_EQ(plat::GlobalSize(under), 6u);
    stream->Release();
    EXPECT_EQ(plat::GlobalFlags(under), plat::GMEM_INVALID_HANDLE);
}

}  // namespace
