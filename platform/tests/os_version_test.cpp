/*
 * Checks GetOsVersion. It answers 6.1.7601 by default, and a value set with SetOsVersionOverride
 * comes first until nullopt clears it. VXT_OS_VERSION supplies a version only when the whole
 * setting is major.minor with an optional .build.
 */
#include "platform/os_version.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(OsVersion, SixOneUnlessASettingSaysOtherwise) {
    const auto version = plat::GetOsVersion();
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major, 6u);
    EXPECT_EQ(version->minor, 1u);
    EXPECT_EQ(version->build, 7601u);

    plat::SetOsVersionOverride(plat::OsVersion{5, 1, 2600});
    EXPECT_EQ(plat::GetOsVersion()->major, 5u);
    plat::SetOsVersionOverride(std::nullopt);
    EXPECT_EQ(plat::GetOsVersion()->major, 6u);
}

TEST(OsVersion, TheEnvironmentSettingAndAQueryThatFails) {
    const struct {
        const char* setting;
        bool answers;
        uint32_t major, minor, build;
    } cases[] = {
        {"5.1", true, 5, 1, 0},
        {"6.0.6002", true, 6, 0, 6002},
        {"10.0.19045", true, 10, 0, 19045},
        {"5", false, 0, 0, 0},
        {"5.", false, 0, 0, 0},
        {"5.1.", false, 0, 0, 0},
        {"5.1x", false, 0, 0, 0},
        {"xp", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    // A single number, a dangling dot, trailing letters or an empty setting make the query fail;
    // it does not fall back to the default.
    for (const auto& c : cases) {
        setenv("VXT_OS_VERSION", c.setting, 1);
        const auto version = plat::GetOsVersion();
        ASSERT_EQ(version.has_value(), c.answers) << c.setting;
        if (version) {
            EXPECT_EQ(version->major, c.major) << c.setting;
            EXPECT_EQ(version->minor, c.minor) << c.setting;
            EXPECT_EQ(version->build, c.build) << c.setting;
        }
    }
    // The override comes before the environment.
    plat::SetOsVersionOverride(plat::OsVersion{});
    // The environment still holds the empty setting, which fails on its own, so this answer can
    // only come from the override.
    EXPECT_TRUE(plat::GetOsVersion());
    unsetenv("VXT_OS_VERSION");
}

}  // namespace
