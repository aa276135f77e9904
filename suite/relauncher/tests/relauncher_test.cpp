// The restart helper's pieces: command line, restart command, tree copy and
// the cache folder's ownership check.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/folders.h"
#include "relaunch_options.h"
#include "relauncher.h"
#include "tree_copy.h"

namespace fs = std::filesystem;

namespace {

// All test trees live under VXT_ROOT, which must be set before the tests run.
fs::path Root() {
    return fs::path(std::getenv("VXT_ROOT"));
}

void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RelaunchOptions, ReadsProgramConfigAndVersionIgnoringCase) {
    struct Case {
        std::vector<std::string> args;
        std::string program;
        std::string config;
        bool version;
    };
    // Case two shows "-config" taking the next argument even when it looks like an option. Case
    // three has "-program" with no value, which is ignored. In case four the unknown words around
    // "-config c.xml" are skipped.
    const Case cases[] = {
        {{"-program", "Skylift.exe", "-config", "C:/a b/updatecfg.xml"},
         "Skylift.exe",
         "C:/a b/updatecfg.xml",
         false},
        {{"-PROGRAM", "x.exe", "-Version", "-CONFIG", "-program"}, "x.exe", "-program", true},
        {{"-program"}, "", "", false},
        {{"junk", "-config", "c.xml", "more"}, "", "c.xml", false},
    };
    for (const Case& c : cases) {
        const RelaunchOptions options = ParseRelaunchOptions(c.args);
        EXPECT_EQ(options.program, c.program);
        EXPECT_EQ(options.configPath, c.config);
        EXPECT_EQ(options.showVersion, c.version);
    }
}

TEST(RelaunchCommand, QuotesProgramPathAndConfig) {
    EXPECT_EQ(BuildRestartCommand("C:/Apps/My TV", "Skylift.exe", "C:/Apps/My TV/updatecfg.xml"),
              "\"C:/Apps/My TV/Skylift.exe\" -config \"C:/Apps/My TV/updatecfg.xml\"");
}

class TreeCopyTest : public ::testing::Test {
protected:
    // Each tree holds files the other lacks: keep.txt only in app, the nested Relauncher.exe only
    // in cache. Every shared file has different contents, so a copied one shows.
    void SetUp() override {
        cache_ = Root() / "cache";
        app_ = Root() / "app";
        WriteText(cache_ / "Relauncher.exe", "new helper");
        WriteText(cache_ / "Skylift.exe", "new updater");
        WriteText(cache_ / "media" / "a.png", "new a");
        WriteText(cache_ / "media" / "deep" / "Relauncher.exe", "nested helper");
        WriteText(app_ / "Relauncher.exe", "running helper");
        WriteText(app_ / "Skylift.exe", "old updater");
        WriteText(app_ / "media" / "a.png", "old a");
        WriteText(app_ / "keep.txt", "untouched");
    }
    TreeCopyOptions Options() const {
        TreeCopyOptions options;
        options.source = cache_;
        options.target = app_;
        // Only the top-level helper is listed, just as CopyUpdate does.
        options.skip.push_back(cache_ / "Relauncher.exe");
        return options;
    }
    fs::path cache_;
    fs::path app_;
};

// The top-level helper keeps its old contents while a nested file with the same name arrives,
// which shows the skip matching whole paths. keep.txt shows that nothing is deleted.
TEST_F(TreeCopyTest, CopiesEverythingButTheTopLevelHelper) {
    EXPECT_EQ(CopyTree(Options()), TreeCopyResult::Copied);
    EXPECT_EQ(ReadText(app_ / "Skylift.exe"), "new updater");
    EXPECT_EQ(ReadText(app_ / "media" / "a.png"), "new a");
    EXPECT_EQ(ReadText(app_ / "media" / "deep" / "Relauncher.exe"), "nested helper");
    EXPECT_EQ(ReadText(app_ / "Relauncher.exe"), "running helper");
    EXPECT_EQ(ReadText(app_ / "keep.txt"), "untouched");
}

TEST_F(TreeCopyTest, StopsAtTheFirstFileThatCannotBeReplaced) {
    // A folder where the cache has a file cannot be removed (it is not empty).
    fs::remove(app_ / "media" / "a.png");
    WriteText(app_ / "media" / "a.png" / "blocker", "x");
    EXPECT_EQ(CopyTree(Options()), TreeCopyResult::Failed);
    // Files visited before the blocker may already be replaced; only the blocker's survival is
    // checked.
    EXPECT_TRUE(fs::is_directory(app_ / "media" / "a.png"));
}

TEST_F(TreeCopyTest, MissingSourceCopiesNothing) {
    TreeCopyOptions options = Options();
    options.source = Root() / "no-such-cache";
    // SourceMissing leaves the target untouched.
    EXPECT_EQ(CopyTree(options), TreeCopyResult::SourceMissing);
    EXPECT_EQ(ReadText(app_ / "Skylift.exe"), "old updater");
}

TEST_F(TreeCopyTest, ExitCodeTellsACopyFailureAndACacheOthersCanWrite) {
    RelaunchFolders folders{app_.string(), cache_.string()};
    RelaunchOptions options;  // no program: nothing to end, the start fails
    // Write access for others makes IsPrivateFolder refuse the cache, so code 2 comes back and
    // Skylift.exe stays old.
    fs::permissions(cache_, fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(RunRelauncher(options, folders), kRelaunchCacheUnsafe);
    EXPECT_EQ(ReadText(app_ / "Skylift.exe"), "old updater");

    // With the permission removed the check passes, and the non-empty folder at media/a.png makes
    // the copy end with code 1.
    fs::permissions(cache_, fs::perms::others_write, fs::perm_options::remove);
    fs::remove(app_ / "media" / "a.png");
    WriteText(app_ / "media" / "a.png" / "blocker", "x");
    EXPECT_EQ(RunRelauncher(options, folders), kRelaunchCopyFailed);
}

// A 0755 folder passes, while 0777 and 0775 fail, so group write counts as well as others' write.
TEST(PrivateFolder, OnlyOwnFoldersNoOtherUserCanWrite) {
    const fs::path folder = Root() / "private";
    fs::create_directories(folder);
    chmod(folder.c_str(), 0755);
    EXPECT_TRUE(plat::IsPrivateFolder(folder));
    chmod(folder.c_str(), 0777);
    EXPECT_FALSE(plat::IsPrivateFolder(folder));
    chmod(folder.c_str(), 0775);
    EXPECT_FALSE(plat::IsPrivateFolder(folder));
    chmod(folder.c_str(), 0700);
    // The link points at a 0700 folder that would pass, so its refusal comes from the link itself;
    // a missing path fails too.
    const fs::path link = Root() / "link";
    fs::create_directory_symlink(folder, link);
    EXPECT_FALSE(plat::IsPrivateFolder(link));
    EXPECT_FALSE(plat::IsPrivateFolder(Root() / "missing"));
}

}  // namespace
