// The GDI+ calls over the layer's images, fonts and graphics.
#include "platform/framework/fw_gdiplus.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/files.h"
#include "platform/text_cut.h"
#include "platform/ui/gdi/font_families.h"
#include "platform/ui/gdi/handles.h"
#include "platform/ui/pictures/decode.h"

namespace plat::fw::Gdiplus {

namespace {

// Guards the set of live startup tokens that GdiplusStartup, GdiplusShutdown and Running share.
std::mutex g_startLock;
std::set<ULONG_PTR> g_tokens;
// Tokens are handed out from this value upward, so each startup gets a distinct one.
ULONG_PTR g_nextToken = 0x6D1;

// The layer counts as started while at least one token has not been shut down; the Bitmap
// constructors check this first.
bool Running() {
    std::lock_guard<std::mutex> lock(g_startLock);
    return !g_tokens.empty();
}

// TooLarge maps to OutOfMemory, and any status not listed here maps to UnknownImageFormat.
Status FromImageStatus(ui::ImageStatus s) {
    switch (s) {
        case ui::ImageStatus::Ok:
            return Ok;
        case ui::ImageStatus::FileNotFound:
            return FileNotFound;
        case ui::ImageStatus::TooLarge:
            return OutOfMemory;
        default:
            return UnknownImageFormat;
    }
}

// Reading the status resets it to Ok, so an error is reported once and a second GetLastStatus
// returns Ok.
Status Take(Status& last) {
    const Status s = last;
    last = Ok;
    return s;
}

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void*) {
    // Only version 1 is accepted; the third argument is ignored.
    if (token == nullptr || input == nullptr || input->GdiplusVersion != 1) {
        return InvalidParameter;
    }
    std::lock_guard<std::mutex> lock(g_startLock);
    *token = g_nextToken++;
    g_tokens.insert(*token);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
    std::lock_guard<std::mutex> lock(g_startLock);
    g_tokens.erase(token);  // an unknown token changes nothing
}

Status Image::GetLastStatus() const {
    return Take(last_);
}

// Reads the stream in 16 KiB chunks until Read reports an error or returns nothing, then decodes.
// The running total is checked before each append, so a stream over kMaxImageFileBytes fails with
// OutOfMemory before any decoding.
Bitmap::Bitmap(com::IStream* stream, BOOL) {
    if (!Running()) {
        last_ = GdiplusNotInitialized;
        return;
    }
    if (stream == nullptr) {
        last_ = InvalidParameter;
        return;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    for (;;) {
        uint32_t read = 0;
        if (stream->Read(chunk, sizeof chunk, &read) < 0 || read == 0) {
            break;
        }
        if (bytes.size() + read > ui::kMaxImageFileBytes) {
            last_ = OutOfMemory;
            return;
        }
        bytes.insert(bytes.end(), chunk, chunk + read);
    }
    image_ = ui::DecodePicture(bytes);
    last_ = FromImageStatus(image_.status());
}

Bitmap::Bitmap(LPCWSTR file, BOOL) {
    if (!Running()) {
        last_ = GdiplusNotInitialized;
        return;
    }
    if (file == nullptr) {
        last_ = InvalidParameter;
        return;
    }
    // Existence, kind and size are checked before reading. A missing path or a directory is
    // FileNotFound, and an oversized file is OutOfMemory with nothing read.
    std::optional<fs::FileInfo> info = fs::Stat(WStringView(file));
    if (!info || info->isDirectory) {
        last_ = FileNotFound;
        return;
    }
    if (info->size > ui::kMaxImageFileBytes) {
        last_ = OutOfMemory;
        return;
    }
    std::optional<std::string> bytes = fs::ReadFile(Utf16ToUtf8(WStringView(file)));
    if (!bytes) {
        last_ = FileNotFound;
        return;
    }
    image_ = ui::DecodePicture(
        std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    last_ = FromImageStatus(image_.status());
}

Bitmap::Bitmap(int width, int height, PixelFormat) {
    if (!Running()) {
        last_ = GdiplusNotInitialized;
        return;
    }
    // A bitmap that cannot be created, for example from an unusable size, is reported as
    // InvalidParameter.
    ui::BitmapPtr pixels = ui::Bitmap::Create(width, height);
    if (!pixels) {
        last_ = InvalidParameter;
        return;
    }
    image_ = ui::Image::FromBitmap(std::move(pixels));
}

// Returns a new object even when loading failed. The caller owns it, must check GetLastStatus and
// must delete it; FromFile works the same way.
Bitmap* Bitmap::FromStream(com::IStream* stream, BOOL useIcm) {
    return new Bitmap(stream, useIcm);
}

Bitmap* Bitmap::FromFile(LPCWSTR file, BOOL useIcm) {
    return new Bitmap(file, useIcm);
}

// Works on a clone, so the image itself is left unchanged, and the returned handle takes the clone
// over.
Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) {
    if (out == nullptr) {
        return last_ = InvalidParameter;
    }
    *out = nullptr;
    if (!image_.bitmap()) {
        return last_ = Win32Error;
    }
    ui::BitmapPtr copy = image_.bitmap()->Clone();
    if (!copy) {
        return last_ = OutOfMemory;
    }
    const uint32_t bg = background.GetValue();
    // An opaque black background leaves the pixels as they are. Otherwise each pixel gets the
    // background added in proportion to its own transparency, with sums capped at 255. A
    // transparent pixel over 0xFFFFFFFF has inv 255 and becomes 0xFFFFFFFF, while an opaque pixel
    // has inv 0 and stays unchanged.
    if (bg != 0xFF000000u) {
        // Blend onto the background (its alpha weighs it in).
        std::vector<uint32_t> px = copy->CopyPixels();
        const uint32_t ba = bg >> 24;
        for (uint32_t& p : px) {
            const uint32_t inv = 255 - (p >> 24);
            auto mix = [&](int shift) {
                const uint32_t b = ((bg >> shift) & 0xFF) * ba / 255;
                return std::min<uint32_t>(255, ((p >> shift) & 0xFF) + b * inv / 255);
            };
            const uint32_t a = std::min<uint32_t>(255, (p >> 24) + ba * inv / 255);
            p = (a << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
        }
        // The stride is four bytes per pixel.
        copy->WritePixels(px.data(), static_cast<size_t>(copy->Width()) * 4);
    }
    *out = ui::AdoptBitmap(std::move(copy));
    return last_ = Ok;
}

FontFamily::FontFamily(LPCWSTR name, const FontCollection*)
    : family_(name != nullptr ? WStringView(name) : WStringView()) {
    // The status is set at construction and cleared by the first GetLastStatus.
    last_ = family_.IsAvailable() ? Ok : FontFamilyNotFound;
}

// The caller's buffer must hold 32 units: at most 31 are copied, as cut by Utf16CutLength, and a
// terminator follows them.
Status FontFamily::GetFamilyName(char16_t name[32]) const {
    if (name == nullptr) {
        return last_ = InvalidParameter;
    }
    const WString wide = Utf8ToUtf16(family_.requestedName());
    const size_t n = Utf16CutLength(wide, 31);
    std::copy_n(wide.data(), n, name);
    name[n] = 0;
    return Ok;
}

Status FontFamily::GetLastStatus() const {
    return Take(last_);
}

// A null family is built from an empty name and reported as InvalidParameter, as is a size of zero
// or less.
Font::Font(const FontFamily* family, REAL emSize, int style, Unit unit)
    : font_(family != nullptr ? family->family() : ui::FontFamily(std::string_view()), emSize,
            ui::FontStyleFromInt(style), unit) {
    last_ = family == nullptr || emSize <= 0 ? InvalidParameter
            : font_.IsAvailable()            ? Ok
                                             : FontFamilyNotFound;
}

namespace {

// Falls back to the generic sans-serif family when the named one is not available. The Font
// constructor below therefore reports FontFamilyNotFound only if the fallback is missing too.
ui::FontFamily FamilyOrGeneric(LPCWSTR name) {
    ui::FontFamily family(name != nullptr ? WStringView(name) : WStringView());
    return family.IsAvailable() ? family : ui::FontFamily::GenericSansSerif();
}

}  // namespace

Font::Font(LPCWSTR familyName, REAL emSize, int style, Unit unit, const FontCollection*)
    : font_(FamilyOrGeneric(familyName), emSize, ui::FontStyleFromInt(style), unit) {
    last_ = emSize <= 0 ? InvalidParameter : font_.IsAvailable() ? Ok : FontFamilyNotFound;
}

// The copy would carry the source's current status, so its status is recomputed from availability
// instead. The caller owns the copy.
Font* Font::Clone() const {
    auto* copy = new Font(*this);
    copy->last_ = font_.IsAvailable() ? Ok : FontFamilyNotFound;
    return copy;
}

Status Font::GetLogFontW(const Graphics* graphics, LOGFONTW* out) const {
    if (graphics == nullptr || out == nullptr) {
        return last_ = InvalidParameter;
    }
    if (!font_.IsAvailable()) {
        return last_ = FontFamilyNotFound;
    }
    // graphics must be non-null but takes no part in the result. The height is the negated,
    // rounded pixel size, so 16.4 px gives -16, and only bold or normal weight is produced.
    ui::LogFont lf;
    lf.face = font_.family().requestedName();
    lf.height = -static_cast<int>(std::lround(font_.SizeInPixels()));
    const ui::FontStyle style = font_.style();
    lf.weight = ui::HasStyle(style, ui::FontStyle::Bold) ? ui::FW_BOLD : ui::FW_NORMAL;
    lf.italic = ui::HasStyle(style, ui::FontStyle::Italic);
    lf.underline = ui::HasStyle(style, ui::FontStyle::Underline);
    lf.strikeOut = ui::HasStyle(style, ui::FontStyle::Strikeout);
    lf.charSet = ui::DEFAULT_CHARSET;  // the font set has no sets of its own
    *out = ui::ToLogFontW(lf);
    return Ok;
}

Status Font::GetLastStatus() const {
    return Take(last_);
}

// A handle with no known DC gives InvalidParameter and no graphics, and later drawing calls then
// fail with InvalidParameter.
Graphics::Graphics(HDC hdc) {
    ui::Dc* dc = ui::DcFromHandle(hdc);
    if (dc == nullptr) {
        last_ = InvalidParameter;
        return;
    }
    graphics_ = std::make_unique<ui::Graphics>(*dc);
}

Graphics::Graphics(Image* image) {
    if (image == nullptr || image->image().empty()) {
        last_ = InvalidParameter;
        return;
    }
    // Drawing then goes straight into the image's own bitmap.
    graphics_ = std::make_unique<ui::Graphics>(image->image().bitmap());
}

Status Graphics::GetLastStatus() const {
    return Take(last_);
}

Status Graphics::SetClip(const Rect& rect) {
    if (!graphics_) {
        return last_ = InvalidParameter;
    }
    graphics_->SetClip(ui::RectF{static_cast<float>(rect.X), static_cast<float>(rect.Y),
                                 static_cast<float>(rect.Width), static_cast<float>(rect.Height)});
    return Ok;
}

Status Graphics::DrawImage(Image* image, int x, int y) {
    if (!graphics_ || image == nullptr || image->image().empty()) {
        return last_ = InvalidParameter;
    }
    // The image is drawn at its own width and height, with its top-left corner at x, y.
    graphics_->DrawImage(image->image(), ui::RectF{static_cast<float>(x), static_cast<float>(y),
                                                   static_cast<float>(image->GetWidth()),
                                                   static_cast<float>(image->GetHeight())});
    return Ok;
}

int FontCollection::GetFamilyCount() const {
    return static_cast<int>(ui::InstalledFontFamilies().size());
}

Status FontCollection::GetFamilies(int count, FontFamily* out, int* found) const {
    if (out == nullptr || found == nullptr || count < 0) {
        return InvalidParameter;
    }
    // Fills at most count entries and reports in found how many were written; a smaller count
    // simply truncates the list.
    const std::vector<std::string> names = ui::InstalledFontFamilies();
    *found = std::min(count, static_cast<int>(names.size()));
    for (int i = 0; i < *found; ++i) {
        out[i].family_ = ui::FontFamily(std::string_view(names[static_cast<size_t>(i)]));
        out[i].last_ = Ok;
    }
    return Ok;
}

namespace {

// The encoder's strings, in the order of the ImageCodecInfo fields they fill.
struct EncoderTexts {
    const char16_t* texts[5] = {u"Built-in PNG Codec", u"", u"PNG", u"*.PNG", u"image/png"};
};

// Adds the bytes the strings take with their terminators, at two bytes per unit: "PNG" takes 8 and
// the empty string takes 2.
size_t TextBytes() {
    size_t n = 0;
    for (const char16_t* t : EncoderTexts{}.texts) {
        n += (std::char_traits<char16_t>::length(t) + 1) * 2;
    }
    return n;
}

}  // namespace

// One encoder is reported, and the size covers the struct plus the strings that GetImageEncoders
// stores right after it.
Status GetImageEncodersSize(UINT* count, UINT* bytes) {
    if (count == nullptr || bytes == nullptr) {
        return InvalidParameter;
    }
    *count = 1;
    *bytes = static_cast<UINT>(sizeof(ImageCodecInfo) + TextBytes());
    return Ok;
}

Status GetImageEncoders(UINT count, UINT bytes, ImageCodecInfo* out) {
    if (out == nullptr || count != 1 || bytes < sizeof(ImageCodecInfo) + TextBytes()) {
        return InvalidParameter;
    }
    ImageCodecInfo info;
    // Fixed identifiers, parsed from their text form.
    info.Clsid = com::MakeGuid("557CF406-1A04-11D3-9A73-0000F81EF32E");
    info.FormatID = com::MakeGuid("B96B3CAF-0728-11D3-9D7B-0000F81EF32E");
    // The strings are laid out just past the struct in the caller's buffer, so the pointers stay
    // valid only as long as that buffer. The struct is written last, after its pointers are
    // filled.
    auto* text = reinterpret_cast<char16_t*>(out + 1);
    const char16_t** fields[5] = {&info.CodecName, &info.DllName, &info.FormatDescription,
                                  &info.FilenameExtension, &info.MimeType};
    const EncoderTexts texts;
    for (int i = 0; i < 5; ++i) {
        const size_t n = std::char_traits<char16_t>::length(texts.texts[i]) + 1;
        std::memcpy(text, texts.texts[i], n * 2);
        *fields[i] = text;
        text += n;
    }
    *out = info;
    return Ok;
}

}  // namespace plat::fw::Gdiplus
