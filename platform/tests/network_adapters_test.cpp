/*
 * Checks that ListNetworkAdapters takes adapters from VXT_NETWORK_ADAPTERS in the order given, and
 * otherwise lists the system's adapters in rising index order without the loopback;
 * ParseAdapterList refuses malformed settings.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/network_adapters.h"

namespace {

TEST(NetworkAdapters, TheSettingGivesTheListInOrder) {
    // Entries are split by semicolons. An address may use dashes or colons, and an empty address
    // after the equals sign is allowed.
    setenv("VXT_NETWORK_ADAPTERS", "eth0=00-1A-2B-3C-4D-5E;tun0=;wlan0=aa:bb:cc:dd:ee:ff", 1);
    const auto adapters = plat::ListNetworkAdapters();
    ASSERT_TRUE(adapters);
    ASSERT_EQ(adapters->size(), 3u);
    EXPECT_EQ((*adapters)[0].name, "eth0");
    EXPECT_EQ((*adapters)[0].address, (std::vector<uint8_t>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
    EXPECT_TRUE((*adapters)[1].address.empty());
    EXPECT_EQ((*adapters)[2].index, 3u);

    // An empty setting gives an empty list, not a failure.
    setenv("VXT_NETWORK_ADAPTERS", "", 1);
    ASSERT_TRUE(plat::ListNetworkAdapters());
    EXPECT_TRUE(plat::ListNetworkAdapters()->empty());

    // Refused: no equals sign, an empty name, one or three hex digits, a non-hex digit, and a
    // trailing separator.
    for (const char* bad : {"eth0", "=00:11", "eth0=0", "eth0=001", "eth0=zz", "eth0=00:11:"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(plat::ParseAdapterList(bad));
    }
}

TEST(NetworkAdapters, TheSystemListLeavesOutTheLoopback) {
    unsetenv("VXT_NETWORK_ADAPTERS");
    const auto adapters = plat::ListNetworkAdapters();
    ASSERT_TRUE(adapters);
    for (size_t i = 0; i < adapters->size(); ++i) {
        EXPECT_NE((*adapters)[i].name, "lo");
        if (i > 0) {
            EXPECT_LT((*adapters)[i - 1].index, (*adapters)[i].index);
        }
    }
}

}  // namespace
