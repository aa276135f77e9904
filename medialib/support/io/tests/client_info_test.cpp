// Who sends the statistics: the client id from the vendor's per-user
// settings file, and the client's name.
#include <gtest/gtest.h>

#include <string>

#include "mls/io/post_task.h"
#include "settings_files.h"

namespace {

TEST(ClientInfo, TheClientIdComesFromTheVendorsNetworkFile) {
    EXPECT_EQ(GetClientId(), u"");

    mls_test::WriteFile(mls_test::VendorFolder() + u"\\rvnetwork.ini",
                        "[network]\r\nClientId = 4F2A-77 \r\n");
    EXPECT_EQ(GetClientId(), u"4F2A-77");

    mls_test::WriteFile(mls_test::VendorFolder() + u"\\rvnetwork.ini",
                        "[Network]\r\nclientid=" + std::string(300, 'x') + "\r\n");
    EXPECT_EQ(GetClientId(), plat::WString(259, u'x'));

    EXPECT_EQ(GetClientName(), u"Zorbiant");
}

}  // namespace
