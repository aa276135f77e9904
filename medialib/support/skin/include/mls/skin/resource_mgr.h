// SkinControl::CResourceMgr: the skin's cache of decoded images (by PNG
// resource id, or by path for files and bytes in memory) with a GDI bitmap
// beside each, and of named fonts in GDI+ and GDI form. The cache owns all
// of them; callers borrow pointers and handles that stay valid until
// ReleaseAll or the cache's end. Lookups and loads hold the cache's one
// re-entrant lock; ReleaseAll runs when no other thread uses the cache.
//
// The free functions below are what the cache is built from.
#pragma once

#include <map>
#include <string>

#include "mls/skin/window_names.h"
#include "platform/framework/fw_gdiplus.h"

namespace Gdiplus = plat::fw::Gdiplus;

struct tagImageEntry {
    Gdiplus::Bitmap* pImage = nullptr;  // owned
    HBITMAP hBitmap = nullptr;          // over opaque black; null when not made; owned
};

namespace SkinControl {

class CResourceMgr {
public:
    CResourceMgr();
    ~CResourceMgr();
    CResourceMgr(const CResourceMgr&) = delete;
    CResourceMgr& operator=(const CResourceMgr&) = delete;

    // A resource of type "PNG"; FALSE when the id is cached already or the
    // resource does not decode.
    BOOL LoadPngResource(UINT id, HMODULE module);
    BOOL LoadResourceImage(UINT id, HMODULE module, LPCWSTR type);
    tagImageEntry* FindImage(UINT id);
    HBITMAP GetBitmap(UINT id);
    Gdiplus::Bitmap* GetImage(UINT id);

    // Paths count as one when they differ only in case and in blanks at
    // either end.
    BOOL LoadImageFile(LPCWSTR path);
    BOOL LoadImageFileByName(LPCWSTR name);
    BOOL LoadImageData(LPCWSTR keyPath, const void* data, UINT size);
    tagImageEntry* FindImageByPath(LPCWSTR path);
    Gdiplus::Bitmap* GetImageByPath(LPCWSTR path);
    HBITMAP GetBitmapByPath(LPCWSTR path);
    tagImageEntry* FindImageByName(LPCWSTR name);
    Gdiplus::Bitmap* GetImageByName(LPCWSTR name);
    HBITMAP GetBitmapByName(LPCWSTR name);

    // The font cached under `name`, else a new one from the first family
    // of the list that is installed (else an installed font of the
    // character set), cached with its GDI form.
    Gdiplus::Font* CreateNamedFont(LPCWSTR name, const LPCWSTR* families, int count, float emSize,
                                   int charSet, int style, Gdiplus::Unit unit);
    Gdiplus::Font* GetGdiplusFont(LPCWSTR name);
    HFONT GetFont(LPCWSTR name);

    // Frees everything cached; the skin folder stays. Takes no lock.
    void ReleaseAll();

    // The folder names are resolved against (empty: names find nothing).
    const CString& GetSkinFolder() const { return m_strSkinFolder; }

protected:
    CString m_strSkinFolder;
    CCriticalSection m_lock;
    std::map<uint32_t, tagImageEntry*> m_imagesById;
    std::map<std::u16string, tagImageEntry*> m_imagesByPath;
    std::map<std::u16string, Gdiplus::Font*> m_gdiplusFonts;
    std::map<std::u16string, HFONT> m_gdiFonts;

private:
    BOOL CacheImage(std::map<std::u16string, tagImageEntry*>& map, const std::u16string& key,
                    Gdiplus::Bitmap* image);
    CString NamePath(LPCWSTR name) const;
};

Gdiplus::Bitmap* LoadImageFromResource(UINT id, HMODULE module, LPCWSTR type);
Gdiplus::Bitmap* LoadImageFromFile(LPCWSTR path);
Gdiplus::Bitmap* LoadImageFromMemory(const void* data, UINT size);
HBITMAP CreateHBitmapFromImage(Gdiplus::Bitmap* bitmap);
Gdiplus::Font* CreateGdiplusFont(const LPCWSTR* families, int count, float emSize, int charSet,
                                 int style, Gdiplus::Unit unit);
Gdiplus::Font* FindInstalledFont(float emSize, int charSet, int style, Gdiplus::Unit unit);
int GetEncoderClsid(LPCWSTR mimeType, plat::com::Guid* clsid);

// The cache key of a path: blanks trimmed at both ends, upper case.
std::u16string NormalizeImagePath(LPCWSTR path);

}  // namespace SkinControl
