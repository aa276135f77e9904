#include "mls/settings/setting.h"

#include "platform/files.h"
#include "platform/folders.h"
#include "vendor_folder.h"

CSetting theSetting;

CSetting::CSetting() = default;

CSetting::~CSetting() = default;

void CSetting::Init() {
    m_strDataFolder = GetAppDataFolder() + mls_detail::kVendorFolder + u"\\Reelbox";
    if (!plat::fs::Stat(m_strDataFolder)) {
        // With its parent: on a fresh profile the vendor's folder is missing
        // too.
        plat::fs::CreateDirectories(m_strDataFolder);
    }
    m_strIniFile = u"Reelbox.ini";
    m_strMediaCachePath = m_strDataFolder + u"\\MediaCache.xml";
}

plat::WString CSetting::GetAppDataFolder() {
    return plat::GetAppDataFolderW();
}
