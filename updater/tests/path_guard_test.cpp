// Paths that descriptors name must stay inside the path-macro roots.
#include <gtest/gtest.h>

#include "common/app_path.h"
#include "path_guard.h"
#include "test_support.h"

namespace {

// Each case says whether the path holds a ".." step and whether it is absolute; a relative path is
// allowed only when it is neither.
TEST(PathGuardTest, ParentStepsAndAbsolutePaths) {
    struct Case {
        const char* path;
        bool parentStep;
        bool absolute;
    } cases[] = {
        {"a/b.txt", false, false},   {"../a", true, false},        {"a/../b", true, false},
        {"a\\..\\b", true, false},   {"a/..", true, false},        {"a/..b/c", false, false},
        {"...", false, false},       {"/etc/passwd", false, true}, {"\\\\srv\\share", false, true},
        {"C:/Windows", false, true}, {"c:x", false, true},         {"", false, false},
    };
    // ".." counts only as a whole component, so "a/..b/c" and "..." pass. Both slash kinds
    // separate components. A drive letter alone, as in "c:x", makes a path absolute, and the empty
    // path is allowed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(HasParentStep(c.path), c.parentStep);
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute);
        EXPECT_EQ(IsAllowedRelativePath(c.path), !c.parentStep && !c.absolute);
    }
}

// Matching is by whole folder: C:/Apps/TV2 and /srv/database share a prefix with a root yet are
// outside. Case, backslashes, doubled slashes and a root's trailing slash make no difference.
TEST(PathGuardTest, InsideRootsComparesFoldersNotPrefixes) {
    const std::vector<CTextString> roots = {"C:/Apps/TV", "/srv/data/"};
    struct Case {
        const char* path;
        bool inside;
    } cases[] = {
        {"C:/Apps/TV", true},      {"C:/Apps/TV/bin/a.dll", true},
        {"c:\\apps\\tv\\x", true}, {"C:/Apps/TV2/x", false},
        {"C:/Apps", false},        {"/srv/data/x", true},
        {"/srv/database", false},  {"D:/Apps/TV/x", false},
        {"C://Apps//TV//x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsInsideRoots(c.path, roots), c.inside);
    }
}

// After WriteConfig, the app, cache, system and configured user data folders are roots. Relative
// paths pass, while ".." escapes and absolute paths outside the roots fail.
TEST(PathGuardTest, DescriptorPathsUseTheMacroRoots) {
    updater_test::WriteConfig(updater_test::TestRoot() + "/cfg",
                              {"http://127.0.0.1:1/", updater_test::TestRoot() + "/user"});
    CAppPath& paths = CAppPath::GetInstance();
    EXPECT_TRUE(IsAllowedDescriptorPath(paths.GetAppPath() + "/x.dll"));
    EXPECT_TRUE(IsAllowedDescriptorPath(paths.GetCachePath() + "/a/b"));
    EXPECT_TRUE(IsAllowedDescriptorPath(paths.GetSystemPath() + "/x.dll"));
    EXPECT_TRUE(IsAllowedDescriptorPath(updater_test::TestRoot() + "/user/data"));
    EXPECT_TRUE(IsAllowedDescriptorPath("relative/file"));
    EXPECT_FALSE(IsAllowedDescriptorPath(paths.GetAppPath() + "/../x"));
    EXPECT_FALSE(IsAllowedDescriptorPath(updater_test::TestRoot() + "/elsewhere"));
    EXPECT_FALSE(IsAllowedDescriptorPath("/etc/passwd"));
}

// The program is the quoted part when the line starts with a quote, else the first word; leading
// blanks are skipped and an unclosed quote takes the rest.
TEST(PathGuardTest, ProgramOfACommandLine) {
    EXPECT_EQ(ProgramOfCommandLine("\"C:/a b/x.exe\" -q"), "C:/a b/x.exe");
    EXPECT_EQ(ProgramOfCommandLine("C:/a/x.exe -q \"y\""), "C:/a/x.exe");
    EXPECT_EQ(ProgramOfCommandLine("  x.exe"), "x.exe");
    EXPECT_EQ(ProgramOfCommandLine("\"unclosed"), "unclosed");
}

}  // namespace
