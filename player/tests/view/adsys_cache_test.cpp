/*
 * Checks where the ad cache lives and how clearing it works: an empty base gives an empty folder,
 * so clearing never starts from a root, and clearing removes only the cache tree, once or twice.
 */
#include "adsys_cache.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/folders.h"

namespace {

TEST(AdsysCacheTest, ClearsOnlyTheCacheAndNeverFromAnEmptyBase) {
    EXPECT_EQ(AdsysFolderOf(""), "");
    EXPECT_EQ(AdsysFolderOf("C:\\Users\\u\\AppData\\Roaming"),
              "C:\\Users\\u\\AppData\\Roaming\\Zorbiant\\adsys");

    const std::string appData = plat::GetAppDataFolderA();
    const std::string cache = AdsysFolderOf(appData);
    ASSERT_TRUE(plat::fs::CreateDirectories(cache + "\\ads\\deep"));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(cache + "\\ads\\deep\\a.flv", "x"));
    // A file beside the cache folder, which clearing has to leave in place.
    ASSERT_TRUE(plat::fs::WriteFileAtomic(appData + "\\Zorbiant\\keep.ini", "y"));
    ClearAdsysCache();
    EXPECT_FALSE(plat::fs::Exists(cache));
    EXPECT_TRUE(plat::fs::Exists(appData + "\\Zorbiant\\keep.ini"));
    // A second clear finds no cache folder and still returns quietly.
    ClearAdsysCache();  // nothing left: no error
    EXPECT_FALSE(plat::fs::Exists(cache));
}

}  // namespace
