#include "adsys_cache.h"

#include "platform/files.h"
#include "platform/folders.h"

std::string AdsysFolderOf(const std::string& appData) {
    if (appData.empty()) {
        return {};
    }
    return appData + "\\Zorbiant\\adsys";
}

void ClearAdsysCache() {
    const std::string appData = plat::GetAppDataFolderA();
    const std::string folder = AdsysFolderOf(appData);
    if (folder.empty()) {
        return;
    }
    plat::fs::CreateDirectories(appData);  // the folder query creates it when missing
    std::error_code ignored;
    plat::fs::RemoveAll(folder, &ignored);  // a missing cache is no error
}
