// The skin's fonts and images, and loading the whole skin.
#include "mls/settings/profile_read.h"
#include "mls/settings/setting.h"
#include "mls/settings/skin.h"
#include "mls/skin/mul_div.h"
#include "platform/ui/gdi.h"

namespace ui = plat::ui;

// One table holds the resource ids of both image groups. The first kFirstGroupCount entries fill
// m_pImages in order and the rest fill m_pImages2. GetImage searches this same table to map an id
// back to its slot.
const UINT CSkin::kImageIds[kFirstGroupCount + kSecondGroupCount] = {
    201, 211, 214, 215, 213, 216, 217, 221, 219, 218, 220, 205, 206, 203,
    209, 210, 207, 228, 227, 226, 225, 222, 231, 232, 255, 256, 257, 254,
};

namespace {

// The slot image 205 fills: every state icon is its size.
constexpr int kIconSlot = 11;
// Characters in the face-name buffer, terminator included. The copy into lfFaceName stops at this
// count or at the first zero.
constexpr int kFaceChars = 32;
constexpr int kBold = 700;

}  // namespace

CSkin::CSkin() = default;

// Each pointer is deleted and then nulled; a slot whose image failed to load is already null, so
// deleting it does nothing.
CSkin::~CSkin() {
    for (CSkinImage*& image : m_pImages) {
        delete image;
        image = nullptr;
    }
    for (CSkinImage*& image : m_pImages2) {
        delete image;
        image = nullptr;
    }
}

void CSkin::Load() {
    LoadFonts();
    LoadImages();
    LoadColors();
}

void CSkin::LoadFonts() {
    const char16_t* ini = theSetting.m_strIniFile.c_str();
    const int size = ReadProfileInt(u"font", u"fontsize", 9, ini);
    char16_t face[kFaceChars] = {};
    ReadProfileString(u"font", u"FontName", u"微软雅黑", face, kFaceChars, ini);

    CDC screen;
    screen.CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    const int pixelsPerInch = screen.GetDeviceCaps(ui::LOGPIXELSY);
    // A negative height asks for the character height in pixels. For example, 9 points at 96
    // pixels per inch give -MulDiv(9, 96, 72) = -12, and the large font's 10 points give -13
    // (13.33 rounded).
    auto height = [pixelsPerInch](int points) { return -MulDiv(points, pixelsPerInch, 72); };

    LOGFONT logFont{};
    for (int i = 0; i < kFaceChars && face[i] != 0; ++i) {
        logFont.lfFaceName[i] = face[i];
    }
    logFont.lfCharSet = ui::DEFAULT_CHARSET;

    // One LOGFONT is reused, so each font inherits the fields set before it. Underline is cleared
    // before the bold font, and the weight is cleared before the header and number fonts. Each
    // DeleteObject frees the font of an earlier load.
    logFont.lfHeight = height(size + 1);
    m_fontLarge.DeleteObject();
    m_fontLarge.CreateFontIndirect(&logFont);
    logFont.lfHeight = height(size);
    m_fontNormal.DeleteObject();
    m_fontNormal.CreateFontIndirect(&logFont);
    logFont.lfUnderline = 1;
    m_fontUnderline.DeleteObject();
    m_fontUnderline.CreateFontIndirect(&logFont);
    logFont.lfUnderline = 0;
    logFont.lfWeight = kBold;
    m_fontBold.DeleteObject();
    m_fontBold.CreateFontIndirect(&logFont);
    logFont.lfWeight = 0;
    logFont.lfHeight = height(ReadProfileInt(u"font", u"header_font_size", 9, ini));
    m_fontHeader.DeleteObject();
    m_fontHeader.CreateFontIndirect(&logFont);
    logFont.lfHeight = height(ReadProfileInt(u"font", u"number_font_size", 8, ini));
    m_fontNumber.DeleteObject();
    m_fontNumber.CreateFontIndirect(&logFont);
}

void CSkin::LoadImages() {
    // The slot's previous image is deleted first, so loading again replaces it. An image that
    // fails to load leaves the slot null.
    auto load = [](CSkinImage*& slot, UINT id) {
        delete slot;
        slot = new CSkinImage;
        if (!slot->LoadFromResource(id, nullptr)) {
            delete slot;
            slot = nullptr;
        }
    };
    for (int i = 0; i < kFirstGroupCount; ++i) {
        load(m_pImages[i], kImageIds[i]);
    }
    // This runs right after the first group, so m_sizeIcon follows the image just loaded; it is
    // {0, 0} when that image failed.
    m_sizeIcon = m_pImages[kIconSlot] != nullptr ? m_pImages[kIconSlot]->GetSize() : SIZE{0, 0};
    for (int i = 0; i < kSecondGroupCount; ++i) {
        load(m_pImages2[i], kImageIds[kFirstGroupCount + i]);
    }
}

CSkinImage* CSkin::GetImage(UINT resourceId) const {
    // The first matching id wins. An unknown id, or one whose image failed to load, gives null.
    for (int i = 0; i < kFirstGroupCount + kSecondGroupCount; ++i) {
        if (kImageIds[i] == resourceId) {
            return i < kFirstGroupCount ? m_pImages[i] : m_pImages2[i - kFirstGroupCount];
        }
    }
    return nullptr;
}
