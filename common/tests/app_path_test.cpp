/*
 * Tests CAppPath, the process-wide path service. The cases cover Normalize's separator rules,
 * folders worked out from the system and the environment, the executable's name and folder, and
 * ${...} macro expansion. Server and user-data values come from a registered configuration source.
 * The fixture clears the registered source and the kept values before and after each case. Cases
 * check that values are kept once worked out, that empty configuration values are tried again, and
 * that a source may call back into the service.
 */
#include "common/app_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app_path_reset.h"
#include "platform/paths.h"
#include "saved_environment.h"

namespace {

// With VXT_ROOT unset, the folders below start at the file system's root.
std::string Root() {
    const char* root = std::getenv("VXT_ROOT");
    return root != nullptr ? root : "";
}

// The path service keeps every value it works out for the life of the
// process: each case starts from a fresh process's service, with no
// configuration registered, and puts back the environment it changes.
class AppPath : public testing::Test {
protected:
    void SetUp() override { Forget(); }
    void TearDown() override {
        environment_.Restore();
        Forget();
    }

private:
    static void Forget() {
        CAppPath::RegisterConfigSource(nullptr, nullptr);
        ResetAppPath();
    }

    const vxt_test::SavedEnvironment environment_{"VXT_TEMP_DIR"};
};

TEST_F(AppPath, NormalizeTable) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Backslashes become slashes, and a doubled separator is halved once, so three or four slashes
    // leave two. A leading "//", the "//" after "http:", and a trailing separator all stay. A text
    // holding '%' keeps its doubled slashes, while its backslashes still turn into slashes.
    const Case cases[] = {
        {"C:\\a\\\\b", "C:/a/b"},
        {"\\\\srv\\share", "//srv/share"},
        {"a///b", "a//b"},
        {"a////b", "a//b"},
        {"http://host//dir/file", "http://host/dir/file"},
        {"http://host//dir/a%20b", "http://host//dir/a%20b"},
        {"x%y\\z", "x%y/z"},
        {"", ""},
        {"/", "/"},
        {"//", "//"},
        {"D:\\Apps\\TV\\", "D:/Apps/TV/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CAppPath::Normalize(c.text), c.expected) << c.text;
    }
}

TEST_F(AppPath, FoldersFromTheSystem) {
    // A temp folder on drive C:, reported with a trailing backslash.
    const std::string temp = Root() + "/c/Users/a/AppData/Local/Temp";
    // The folder exists and the environment points at it before GetInstance first works out the
    // cache path.
    std::filesystem::create_directories(temp);
    setenv("VXT_TEMP_DIR", temp.c_str(), 1);

    CAppPath& paths = CAppPath::GetInstance();
    // The expected value shows the folder under Root()/c read as drive C:, in forward slashes and
    // without its trailing separator.
    EXPECT_EQ(paths.GetCachePath(), "C:/Users/a/AppData/Local/Temp/.autoupdatecache");
    EXPECT_EQ(paths.GetWindowsPath(), "C:/Windows");
    EXPECT_EQ(paths.GetSystemPath(), "C:/Windows/system32");
    EXPECT_EQ(paths.GetSeparator(), "/");
    // Kept once worked out.
    setenv("VXT_TEMP_DIR", (Root() + "/elsewhere").c_str(), 1);
    EXPECT_EQ(paths.GetCachePath(), "C:/Users/a/AppData/Local/Temp/.autoupdatecache");
}

TEST_F(AppPath, ModuleFolderAndExeName) {
    char buffer[PATH_MAX] = {};
    // readlink does not zero-terminate. The buffer starts zeroed and gets at most size-1 bytes, so
    // its last byte stays zero.
    ASSERT_GT(readlink("/proc/self/exe", buffer, sizeof(buffer) - 1), 0);
    const std::filesystem::path exe(buffer);
    CTextString folder(plat::ToWindowsPathUtf8(exe.parent_path().string()));
    folder.Replace('\\', '/');  // e.g. Z:/work/build/bin

    CAppPath& paths = CAppPath::GetInstance();
    EXPECT_EQ(paths.GetExeName(), exe.filename().string());
    EXPECT_EQ(paths.GetModulePath(), folder);
    EXPECT_EQ(paths.GetAppPath(), folder);
    // The folder has only forward slashes and no trailing slash, so appending "/name" gives
    // exactly one separator.
    EXPECT_EQ(folder.find('\\'), std::string::npos);
    EXPECT_NE(folder.back(), '/');
}

TEST_F(AppPath, ExpandMacros) {
    // Both texts carry backslashes or doubled separators, so the expected expansions below show
    // the values normalized.
    CAppPath::RegisterConfigSource([] { return CTextString("http://upd.example//a//v.php"); },
                                   [] { return CTextString("D:\\Data\\\\User"); });
    CAppPath& paths = CAppPath::GetInstance();
    const CTextString app = paths.GetAppPath();
    struct Case {
        std::string text;
        std::string expected;
    };
    // Macro names are case-sensitive, so "${APP}" stays as written. One text may hold several
    // macros.
    const Case cases[] = {
        {"${app}/a.dll;${app}/b.dll", app + "/a.dll;" + app + "/b.dll"},
        {"${APP}/a.dll", "${APP}/a.dll"},
        {"${win}/x", "C:/Windows/x"},
        {"${sys32}/x", "C:/Windows/system32/x"},
        {"${cache}", paths.GetCachePath()},
        {"${server}", "http://upd.example/a/v.php"},
        {"${userdata}/u.dat", "D:/Data/User/u.dat"},
        {"no macro", "no macro"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paths.ExpandMacros(c.text), c.expected) << c.text;
    }
}

TEST_F(AppPath, ConfigValuesAreTakenAtFirstExpansion) {
    CAppPath::RegisterConfigSource([] { return CTextString("http://first"); },
                                   [] { return CTextString("E:/first"); });
    CAppPath& paths = CAppPath::GetInstance();
    EXPECT_EQ(paths.ExpandMacros("plain"), "plain");  // still works every value out
    CAppPath::RegisterConfigSource([] { return CTextString("http://second"); },
                                   [] { return CTextString("E:/second"); });
    // The second registration changes nothing, because both values were already kept.
    EXPECT_EQ(paths.GetServerPath(), "http://first");
    EXPECT_EQ(paths.GetUserdataPath(), "E:/first");
}

TEST_F(AppPath, UnregisteredConfigGivesEmptyValues) {
    CAppPath& paths = CAppPath::GetInstance();
    EXPECT_EQ(paths.ExpandMacros("[${server}][${userdata}]"), "[][]");
    // Empty values are worked out again, so a later registration counts.
    CAppPath::RegisterConfigSource([] { return CTextString("http://late"); }, nullptr);
    EXPECT_EQ(paths.GetServerPath(), "http://late");
    // The late source has no user-data getter, so that value stays empty.
    EXPECT_EQ(paths.GetUserdataPath(), "");
}

TEST_F(AppPath, ConfigSourceMayAskThePathService) {
    // The configuration builds its values from the application folder.
    CAppPath::RegisterConfigSource([] { return CAppPath::GetInstance().GetAppPath() + "/srv"; },
                                   [] { return CAppPath::GetInstance().GetCachePath(); });
    // The sources call back into GetInstance while the service is working out its values. This
    // case therefore also checks that such a nested call returns the same results as a direct one.
    CAppPath& paths = CAppPath::GetInstance();
    EXPECT_EQ(paths.GetServerPath(), paths.GetAppPath() + "/srv");
    EXPECT_EQ(paths.GetUserdataPath(), paths.GetCachePath());
}

}  // namespace
