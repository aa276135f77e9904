/*
 * Checks GetDiskFreeSpaceEx on the real C: volume and refuses an unmapped letter and a UNC share.
 * An override set for lowercase 'q' answers for "Q:" until the overrides are cleared.
 */
#include "platform/disk_free_space.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(DiskFreeSpace, RealVolumesAnswerAndOverridesWinPerLetter) {
    DiskFreeSpace space;
    ASSERT_TRUE(GetDiskFreeSpaceEx(u"C:\\", &space));
    EXPECT_GT(space.totalBytes, 0u);
    EXPECT_LE(space.availableToCaller, space.totalBytes);
    EXPECT_FALSE(GetDiskFreeSpaceEx(u"Q:\\", &space)) << "a letter without a folder";
    EXPECT_FALSE(GetDiskFreeSpaceEx(u"\\\\server\\share", &space));

    SetDiskFreeSpaceOverride('q', DiskFreeSpace{7, 9, 8});
    ASSERT_TRUE(GetDiskFreeSpaceEx(u"Q:", &space));
    EXPECT_EQ(space.availableToCaller, 7u);
    EXPECT_EQ(space.totalBytes, 9u);
    ClearDiskFreeSpaceOverrides();
    EXPECT_FALSE(GetDiskFreeSpaceEx(u"Q:\\", &space));
}
