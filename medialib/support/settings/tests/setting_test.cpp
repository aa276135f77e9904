// theSetting on a fresh profile: the folders it makes and its three paths.
#include "mls/settings/setting.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/folders.h"
#include "settings_files.h"

namespace {

TEST(Setting, InitOnAFreshProfileMakesTheDataFolderWithItsParent) {
    const plat::WString appData = plat::GetAppDataFolderW();
    // Needs a fresh profile: the vendor's folder must not exist yet, so Init has to create it
    // together with its Reelbox subfolder.
    ASSERT_FALSE(plat::fs::Stat(mls_test::VendorFolder()));

    theSetting.Init();

    // GetAppDataFolder passes the platform's folder through unchanged, and every path below is
    // built on it.
    EXPECT_EQ(theSetting.GetAppDataFolder(), appData);
    EXPECT_EQ(theSetting.m_strDataFolder, appData + u"\\zorbiant\\Reelbox");
    EXPECT_EQ(theSetting.m_strIniFile, u"Reelbox.ini");
    EXPECT_EQ(theSetting.m_strMediaCachePath, appData + u"\\zorbiant\\Reelbox\\MediaCache.xml");
    const auto folder = plat::fs::Stat(theSetting.m_strDataFolder);
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isDirectory);
    // A store file can now be saved there.
    mls_test::WriteFile(theSetting.m_strMediaCachePath, "<MediaCache/>");
    EXPECT_TRUE(plat::fs::Stat(theSetting.m_strMediaCachePath));
}

TEST(Setting, InitKeepsAnExistingDataFolder) {
    CSetting setting;
    // A new CSetting has no paths until Init runs.
    EXPECT_TRUE(setting.m_strDataFolder.empty());
    mls_test::WriteFile(mls_test::VendorFolder() + u"\\Reelbox\\MediaCache.xml", "<kept/>");

    // Calling Init twice over an existing folder must leave a file that is already in it
    // unchanged.
    setting.Init();
    setting.Init();

    const auto native = plat::ToNativePathW(setting.m_strMediaCachePath);
    ASSERT_TRUE(native);
    EXPECT_EQ(plat::fs::ReadFile(*native), "<kept/>");
}

}  // namespace
