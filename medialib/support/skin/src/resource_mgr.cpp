// The skin's resource cache: images by resource id or by path, named fonts,
// all owned by the cache and released together.
#include <cstdio>

#include "mls/skin/resource_mgr.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi/handles.h"

namespace SkinControl {

namespace {

// The six ASCII white-space characters; other Unicode spaces are kept.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// Frees both halves of an entry, the GDI+ bitmap and its GDI bitmap handle when one was made, and
// then the entry itself.
void FreeEntry(tagImageEntry* entry) {
    delete entry->pImage;
    if (entry->hBitmap != nullptr) {
        plat::ui::DeleteObject(entry->hBitmap);
    }
    delete entry;
}

}  // namespace

// Image keys have trailing and then leading blanks removed and ASCII letters upper-cased, so "
// skin\\Btn.png\t" and "SKIN\\BTN.PNG" are one key. A null path gives the empty key, and letters
// outside a to z are left as they are.
std::u16string NormalizeImagePath(LPCWSTR path) {
    std::u16string key = path != nullptr ? path : u"";
    while (!key.empty() && IsBlank(key.back())) {
        key.pop_back();
    }
    size_t start = 0;
    while (start < key.size() && IsBlank(key[start])) {
        ++start;
    }
    key.erase(0, start);
    for (char16_t& c : key) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return key;
}

CResourceMgr::CResourceMgr() = default;

CResourceMgr::~CResourceMgr() {
    ReleaseAll();
}

BOOL CResourceMgr::LoadPngResource(UINT id, HMODULE module) {
    return LoadResourceImage(id, module, u"PNG");
}

// An id already cached returns FALSE and keeps the first image, so a reload never replaces it,
// though GetBitmap and GetImage still find the existing entry.
BOOL CResourceMgr::LoadResourceImage(UINT id, HMODULE module, LPCWSTR type) {
    CSingleLock lock(&m_lock, TRUE);
    if (m_imagesById.count(id) != 0) {
        return FALSE;
    }
    Gdiplus::Bitmap* image = LoadImageFromResource(id, module, type);
    if (image == nullptr) {
        return FALSE;
    }
    // A bitmap object whose status is not Ok is deleted here rather than cached.
    if (image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        return FALSE;
    }
    // Each entry keeps the GDI+ bitmap and a GDI bitmap made from it; both belong to the cache
    // until ReleaseAll.
    m_imagesById[id] = new tagImageEntry{image, CreateHBitmapFromImage(image)};
    return TRUE;
}

tagImageEntry* CResourceMgr::FindImage(UINT id) {
    CSingleLock lock(&m_lock, TRUE);
    auto found = m_imagesById.find(id);
    return found != m_imagesById.end() ? found->second : nullptr;
}

HBITMAP CResourceMgr::GetBitmap(UINT id) {
    CSingleLock lock(&m_lock, TRUE);
    tagImageEntry* entry = FindImage(id);
    return entry != nullptr ? entry->hBitmap : nullptr;
}

Gdiplus::Bitmap* CResourceMgr::GetImage(UINT id) {
    CSingleLock lock(&m_lock, TRUE);
    tagImageEntry* entry = FindImage(id);
    return entry != nullptr ? entry->pImage : nullptr;
}

// Takes ownership of image in every case: it is cached, or deleted for a bad status, or was null.
// Callers hold m_lock and have already checked that the key is new.
BOOL CResourceMgr::CacheImage(std::map<std::u16string, tagImageEntry*>& map,
                              const std::u16string& key, Gdiplus::Bitmap* image) {
    if (image == nullptr) {
        return FALSE;
    }
    if (image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        return FALSE;
    }
    map[key] = new tagImageEntry{image, CreateHBitmapFromImage(image)};
    return TRUE;
}

BOOL CResourceMgr::LoadImageFile(LPCWSTR path) {
    CSingleLock lock(&m_lock, TRUE);
    const std::u16string key = NormalizeImagePath(path);
    // The duplicate test uses the normalized key, so paths that differ only in case or outer
    // blanks count as the same file.
    if (m_imagesByPath.count(key) != 0) {
        return FALSE;
    }
    return CacheImage(m_imagesByPath, key, LoadImageFromFile(path));
}

BOOL CResourceMgr::LoadImageData(LPCWSTR keyPath, const void* data, UINT size) {
    CSingleLock lock(&m_lock, TRUE);
    const std::u16string key = NormalizeImagePath(keyPath);
    if (m_imagesByPath.count(key) != 0) {
        return FALSE;
    }
    return CacheImage(m_imagesByPath, key, LoadImageFromMemory(data, size));
}

// Joins the skin folder and the name with one backslash; a null name gives the folder with a
// trailing backslash.
CString CResourceMgr::NamePath(LPCWSTR name) const {
    CString path = m_strSkinFolder;
    path += u"\\";
    path += name != nullptr ? name : u"";
    return path;
}

BOOL CResourceMgr::LoadImageFileByName(LPCWSTR name) {
    // Without a skin folder no name can be resolved, so nothing is loaded.
    if (m_strSkinFolder.IsEmpty()) {
        return FALSE;
    }
    return LoadImageFile(NamePath(name));
}

tagImageEntry* CResourceMgr::FindImageByPath(LPCWSTR path) {
    CSingleLock lock(&m_lock, TRUE);
    auto found = m_imagesByPath.find(NormalizeImagePath(path));
    return found != m_imagesByPath.end() ? found->second : nullptr;
}

Gdiplus::Bitmap* CResourceMgr::GetImageByPath(LPCWSTR path) {
    CSingleLock lock(&m_lock, TRUE);
    tagImageEntry* entry = FindImageByPath(path);
    return entry != nullptr ? entry->pImage : nullptr;
}

HBITMAP CResourceMgr::GetBitmapByPath(LPCWSTR path) {
    CSingleLock lock(&m_lock, TRUE);
    tagImageEntry* entry = FindImageByPath(path);
    return entry != nullptr ? entry->hBitmap : nullptr;
}

// Names go through the same path building and normalization as LoadImageFileByName, so a lookup
// finds what that call cached.
tagImageEntry* CResourceMgr::FindImageByName(LPCWSTR name) {
    return m_strSkinFolder.IsEmpty() ? nullptr : FindImageByPath(NamePath(name));
}

Gdiplus::Bitmap* CResourceMgr::GetImageByName(LPCWSTR name) {
    return m_strSkinFolder.IsEmpty() ? nullptr : GetImageByPath(NamePath(name));
}

HBITMAP CResourceMgr::GetBitmapByName(LPCWSTR name) {
    return m_strSkinFolder.IsEmpty() ? nullptr : GetBitmapByPath(NamePath(name));
}

Gdiplus::Font* CResourceMgr::CreateNamedFont(LPCWSTR name, const LPCWSTR* families, int count,
                                             float emSize, int charSet, int style,
                                             Gdiplus::Unit unit) {
    CSingleLock lock(&m_lock, TRUE);
    // Fonts are keyed by the exact name with no normalization, and a null name uses the empty key.
    const std::u16string key = name != nullptr ? name : u"";
    // An existing name returns its first font whatever the other arguments are, so a second call
    // cannot change the face or the size.
    if (auto found = m_gdiplusFonts.find(key); found != m_gdiplusFonts.end()) {
        return found->second;
    }
    Gdiplus::Font* font = CreateGdiplusFont(families, count, emSize, charSet, style, unit);
    if (font == nullptr) {
        return nullptr;
    }
    // The GDI+ font is cached before the GDI copy is attempted; if that copy fails, GetGdiplusFont
    // finds the font while GetFont returns null for the same name.
    m_gdiplusFonts[key] = font;

    HDC screen = plat::ui::AdoptDc(plat::ui::GetDC(plat::ui::Hwnd{}));
    LOGFONT logFont{};
    Gdiplus::Status status;
    {
        // The graphics object over the screen DC is scoped so that it is destroyed before the DC
        // is released.
        Gdiplus::Graphics graphics(screen);
        status = font->GetLogFontW(&graphics, &logFont);
    }
    plat::ui::ReleaseDC(plat::ui::Hwnd{}, screen);
    if (status == Gdiplus::Ok) {
        if (HFONT gdiFont = plat::ui::CreateFontIndirectW(&logFont); gdiFont != nullptr) {
            m_gdiFonts[key] = gdiFont;
        }
    }
    return font;
}

Gdiplus::Font* CResourceMgr::GetGdiplusFont(LPCWSTR name) {
    CSingleLock lock(&m_lock, TRUE);
    auto found = m_gdiplusFonts.find(name != nullptr ? name : u"");
    return found != m_gdiplusFonts.end() ? found->second : nullptr;
}

HFONT CResourceMgr::GetFont(LPCWSTR name) {
    CSingleLock lock(&m_lock, TRUE);
    auto found = m_gdiFonts.find(name != nullptr ? name : u"");
    return found != m_gdiFonts.end() ? found->second : nullptr;
}

// Every pointer and handle handed out earlier by the getters is freed here, so none may be used
// afterwards. The maps are emptied, so a second call frees nothing twice.
void CResourceMgr::ReleaseAll() {
    for (auto& [id, entry] : m_imagesById) {
        FreeEntry(entry);
    }
    m_imagesById.clear();
    for (auto& [path, entry] : m_imagesByPath) {
        FreeEntry(entry);
    }
    m_imagesByPath.clear();
    for (auto& [name, font] : m_gdiplusFonts) {
        delete font;
    }
    m_gdiplusFonts.clear();
    for (auto& [name, font] : m_gdiFonts) {
        plat::ui::DeleteObject(font);
    }
    m_gdiFonts.clear();
}

}  // namespace SkinControl
