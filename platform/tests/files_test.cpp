// File API: copy keeps the target's mode, a file is never copied onto itself,
// atomic writes, resources.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/resources.h"

namespace {

std::string Root() {
    return std::getenv("VXT_ROOT");
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(Files, CopyKeepsTargetModeAndRefusesSelfCopy) {
    const std::string a = Root() + "/a.bin", b = Root() + "/b.bin";
    Write(a, "new");
    Write(b, "old");
    chmod(b.c_str(), 0755);
    ASSERT_TRUE(plat::fs::CopyFile(a, b, false));
    EXPECT_EQ(*plat::fs::ReadFile(b), "new");
    EXPECT_EQ(plat::fs::Stat(b)->mode, 0755u);
    EXPECT_FALSE(plat::fs::CopyFile(a, b, true));

    std::error_code ec;
    EXPECT_FALSE(plat::fs::CopyFile(a, Root() + "/./A.BIN", false, &ec));
    EXPECT_TRUE(ec);
    EXPECT_EQ(*plat::fs::ReadFile(a), "new");  // not truncated
}

TEST(Files, TreeOperationsAndAtomicWrite) {
    const std::string tree = Root() + "\\tree\\sub";
    ASSERT_TRUE(plat::fs::CreateDirectories(tree));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(tree + "\\f.xml", "<x/>"));
    EXPECT_EQ(*plat::fs::ReadFile(Root() + "/TREE/SUB/F.XML"), "<x/>");
    const auto entries = plat::fs::List(Root() + "/tree");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "sub");
    EXPECT_TRUE(entries[0].isDirectory);
    EXPECT_EQ(plat::fs::RemoveAll(Root() + "/tree"), 3);
    EXPECT_FALSE(plat::fs::Exists(Root() + "/tree"));
    EXPECT_FALSE(plat::fs::ReadFile(Root() + "/tree/sub/f.xml").has_value());
}

TEST(Resources, StringTableBlocksAndLoaders) {
    plat::RegisterStringTable({{17, "hello"}, {65535, "\xE4\xB8\xAD"}});
    EXPECT_EQ(plat::StringBlockSize(17), 16u * 2 + 5 * 2);  // 16 counts + 5 units
    EXPECT_EQ(plat::StringBlockSize(40), 0u);
    char narrow[4];
    EXPECT_EQ(plat::LoadStringA(17, narrow, sizeof(narrow)), 3);
    EXPECT_STREQ(narrow, "hel");
    char cp936[8];
    EXPECT_EQ(plat::LoadStringA(65535, cp936, sizeof(cp936)), 2);
    EXPECT_STREQ(cp936, "\xD6\xD0");
    char16_t wide[8];
    EXPECT_EQ(plat::LoadStringW(65535, wide, 8), 1);
    EXPECT_EQ(wide[0], u'\u4E2D');
    EXPECT_EQ(plat::LoadStringW(18, wide, 8), 0);
}

}  // namespace
