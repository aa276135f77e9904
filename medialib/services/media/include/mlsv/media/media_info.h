// The tags of one media file: artist, title, album and playing time.
//
// RealMedia files are measured with the RealMedia header reader; every
// other file is opened read-only with the metadata editor of the Windows
// Media runtime, "WMVCORE.DLL", loaded from the system folder (never found
// by a name search, which could take a planted copy) and kept loaded until
// FreeWmvCore. An object does all its work in its constructor; a file that
// cannot be read leaves every text empty and the seconds at -1.
#pragma once

#include <cstdint>

#include "platform/codepage.h"
#include "platform/library.h"

namespace plat::wmf {
class IWMHeaderInfo;
class IWMHeaderInfo3;
class IWMMetadataEditor;
class IWMMetadataEditor2;
}  // namespace plat::wmf

class CGetMediaInfo {
public:
    explicit CGetMediaInfo(const plat::WString& path);
    virtual ~CGetMediaInfo();
    CGetMediaInfo(const CGetMediaInfo&) = delete;
    CGetMediaInfo& operator=(const CGetMediaInfo&) = delete;

    plat::LibraryHandle m_hModule = nullptr;
    int32_t m_nSeconds = -1;
    plat::WString m_strPath;
    plat::WString m_strAuthor;
    plat::WString m_strTitle;     // cleaned
    plat::WString m_strAlbum;     // cleaned
    plat::WString m_strDuration;  // "h:mm:ss" or "m:ss"; empty when unknown

private:
    bool ReadRealMedia();
    void ReadWindowsMedia();
    void ReadText(const char16_t* name, plat::WString& field);
    void ReadDuration();

    plat::wmf::IWMHeaderInfo* m_pHeaderInfo = nullptr;
    plat::wmf::IWMHeaderInfo3* m_pHeaderInfo3 = nullptr;
    plat::wmf::IWMMetadataEditor* m_pEditor = nullptr;
    plat::wmf::IWMMetadataEditor2* m_pEditor2 = nullptr;
};

// The runtime's module, loaded once and cached; null when it is missing.
plat::LibraryHandle LoadWmvCore();
// Frees the cached module, when there is one.
void FreeWmvCore();
