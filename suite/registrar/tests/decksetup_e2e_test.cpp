// Decksetup.exe end to end: the class-root keys of the player package, the
// registration calls in table order (through the vendor stand-ins and the
// real Glintcast.dll), and nothing at all while the vendor's player runs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "helper_app.h"
#include "platform/codepage.h"
#include "platform/process.h"

namespace {

using namespace helpers;

constexpr const char* kPlayer = "system/players/tunedeck";

const std::pair<const char*, const char*> kClassRootKeys[] = {
    {"Zorbiant.QMX", "qmx.dll"},         {"Zorbiant.Dorvane", "Dorvane.dll"},
    {"Zorbiant.Halvort", "halvort.dll"}, {"zorbiantlive2", "Quillet2.dll"},
    {"zorbiantlive3", "Quillet3.dll"},   {"zorbiantsembrix", "Sembrix.dll"},
};

class DecksetupTest : public HelperApp {
protected:
    void SetUp() override {
        HelperApp::SetUp();
        log_ = root_ / "register.log";
        setenv("VXT_REGISTER_LOG", log_.c_str(), 1);  // before any thread runs
        MakeApp("Vextora电视");
        player_ = app_ / kPlayer;
        for (const char* file :
             {"Tessaly.ocx", "Vireon.dll", "deroz.dll", "qmx.dll", "Ulbreck.dll", "orvimage.dll"}) {
            fs::copy_file(fs::path(VENDOR_PLAYER_DIR) / file, player_ / file,
                          fs::copy_options::overwrite_existing);
        }
    }

    // Lines of the registration log: the full paths of the libraries called.
    std::vector<std::string> Calls() const {
        std::vector<std::string> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    std::string PlayerFile(const std::string& name) const { return (player_ / name).string(); }

    fs::path log_;
    fs::path player_;
};

TEST_F(DecksetupTest, WritesTheKeysAndRegistersTheComponentsInOrder) {
    fs::remove(player_ / "Ulbreck.dll");  // missing: skipped
    fs::copy_file(fs::path(VENDOR_PLAYER_DIR) / "NoExport.dll", player_ / "deroz.dll",
                  fs::copy_options::overwrite_existing);  // loads, but has no export
    // A library planted where a load relative to the new current folder
    // would find it first.
    fs::create_directories(player_ / kPlayer);
    fs::copy_file(fs::path(VENDOR_PLAYER_DIR) / "Tessaly.ocx", player_ / kPlayer / "Tessaly.ocx");

    const std::vector<std::string> once = {PlayerFile("Tessaly.ocx"), PlayerFile("Vireon.dll"),
                                           PlayerFile("qmx.dll"), PlayerFile("orvimage.dll")};
    std::vector<std::string> expected;
    for (int run = 0; run < 2; ++run) {  // a second run does the same again
        SCOPED_TRACE(run);
        ASSERT_EQ(Run("Decksetup.exe"), std::optional<int>(0));
        expected.insert(expected.end(), once.begin(), once.end());
        EXPECT_EQ(Calls(), expected);
        for (const auto& [key, file] : kClassRootKeys) {
            // The full path's bytes, without a terminating zero.
            EXPECT_EQ(ReadValue(plat::HKEY_CLASSES_ROOT, key, ""),
                      (StoredValue{plat::REG_EXPAND_SZ,
                                   Local(AppFile(std::string(kPlayer) + "/" + file))}))
                << key;
        }
        // Written by the real Glintcast.dll: with its terminator.
        EXPECT_EQ(ReadValue(plat::HKEY_CLASSES_ROOT, "Glintreg", "playflash"),
                  (StoredValue{plat::REG_EXPAND_SZ,
                               Local(AppFile(std::string(kPlayer) + "/Glintcast.dll")) + '\0'}));
    }
}

TEST_F(DecksetupTest, DoesNothingWhileTheVendorPlayerRuns) {
    const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "vxt_process_probe";
    for (const char* name : {"Zorbiant.exe", "ORVAP.EXE"}) {
        SCOPED_TRACE(name);
        const fs::path program = root_ / "vendor" / name;
        fs::create_directories(program.parent_path());
        fs::copy_file(probe, program, fs::copy_options::overwrite_existing);
        plat::StartOptions options;
        options.program = program.string();
        const plat::StartResult player = plat::StartProcess(options);
        ASSERT_TRUE(player);

        EXPECT_EQ(Run("Decksetup.exe"), std::optional<int>(0));
        plat::TerminateProcess(player.pid);
        plat::WaitForProcessExit(player.pid, 10000);
        EXPECT_TRUE(Calls().empty());
        EXPECT_FALSE(ReadValue(plat::HKEY_CLASSES_ROOT, "Zorbiant.QMX", ""));
        EXPECT_FALSE(ReadValue(plat::HKEY_CLASSES_ROOT, "Glintreg", "playflash"));
    }
}

TEST_F(DecksetupTest, AnApplicationFolderOutsideTheAnsiCodePageIsWrittenWhole) {
    for (const FolderRow& row : kFolderRows) {
        SCOPED_TRACE(row.name);
        RenameApp(row.folder);
        player_ = app_ / kPlayer;
        fs::remove(log_);
        plat::RegDeleteTreeA(plat::HKEY_CLASSES_ROOT, "Glintreg");
        ASSERT_EQ(Run("Decksetup.exe"), std::optional<int>(0));
        for (const auto& [key, file] : kClassRootKeys) {
            EXPECT_EQ(ReadTextW(plat::HKEY_CLASSES_ROOT, key, ""),
                      (StoredText{plat::REG_EXPAND_SZ,
                                  plat::Utf8ToUtf16(AppFile(std::string(kPlayer) + "/" + file))}))
                << key;
        }
        EXPECT_EQ(Calls(), (std::vector<std::string>{
                               PlayerFile("Tessaly.ocx"), PlayerFile("Vireon.dll"),
                               PlayerFile("deroz.dll"), PlayerFile("qmx.dll"),
                               PlayerFile("Ulbreck.dll"), PlayerFile("orvimage.dll")}));
        // Glintcast's own entry is narrow text: written only when it names its file.
        const std::optional<StoredText> glintcast =
            ReadTextW(plat::HKEY_CLASSES_ROOT, "Glintreg", "playflash");
        if (row.inAnsiCodePage) {
            EXPECT_EQ(
                glintcast,
                (StoredText{
                    plat::REG_EXPAND_SZ,
                    plat::Utf8ToUtf16(AppFile(std::string(kPlayer) + "/Glintcast.dll")) + u'\0'}));
        } else {
            EXPECT_FALSE(glintcast);
        }
    }
}

// The vendor's player run by another user (the registrar itself is root
// here) stops the registrar too; it is seen, never ended.
TEST_F(DecksetupTest, AnotherUsersVendorPlayerAlsoStopsIt) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "starts a process as another user: root only";
    }
    constexpr uid_t kNobody = 65534;
    // A folder every user may enter, holding a program named as the player.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    const fs::path program = root_ / "other-user" / "Zorbiant.exe";
    fs::create_directories(program.parent_path());
    fs::copy_file("/bin/sleep", program);
    fs::permissions(program.parent_path(), fs::perms::owner_all | fs::perms::others_read |
                                               fs::perms::others_exec | fs::perms::group_read |
                                               fs::perms::group_exec);
    const pid_t player = fork();
    ASSERT_GE(player, 0);
    if (player == 0) {
        if (setgid(kNobody) == 0 && setuid(kNobody) == 0) {
            execl(program.c_str(), "Zorbiant.exe", "60", static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    const auto seen = [&] {
        const auto all = plat::ListProcesses(plat::ProcessScope::AllUsers);
        for (const plat::ProcessEntry& entry : all.value_or(std::vector<plat::ProcessEntry>{})) {
            if (entry.pid == static_cast<plat::ProcessId>(player) &&
                entry.exeFile == "Zorbiant.exe") {
                return true;
            }
        }
        return false;
    };
    for (int i = 0; i < 200 && !seen(); ++i) {
        usleep(10000);
    }
    ASSERT_TRUE(seen());

    EXPECT_EQ(Run("Decksetup.exe"), std::optional<int>(0));
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(ReadValue(plat::HKEY_CLASSES_ROOT, "Zorbiant.QMX", ""));
    // Ending stays limited to the caller's own processes.
    EXPECT_FALSE(plat::TerminateProcess(static_cast<plat::ProcessId>(player)));
    EXPECT_EQ(kill(player, 0), 0);
    kill(player, SIGKILL);
    waitpid(player, nullptr, 0);
}

}  // namespace
