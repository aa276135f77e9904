// Settings files and the per-user rule, the debug log, and the paint
// statistic. The parts that write beside the host's program run in a copy
// of this test program (its folder is the host's folder there).
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "debug_log.h"
#include "glintcast_fixture.h"
#include "platform/codepage.h"
#include "platform/os_version.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/profile_write.h"
#include "registry_value.h"

namespace glintcast_test {
namespace {

using namespace plat;
namespace fs = std::filesystem;

// The file is read in binary mode so the CR LF line ends stay intact for the checks.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Needs a 260-byte buffer: the 259-byte case below shows a smaller buffer is left untouched.
std::string UserFolder() {
    char folder[260] = {};
    glintcast::GetUserDataFolder(folder, sizeof(folder));
    return folder;
}

TEST(SettingsFiles, BareNamesMoveToTheUserFolderOnNewerSystems) {
    const std::string windows = GetWindowsDirectoryA();
    const std::string user = UserFolder();
    fs::create_directories(*ToNativePath(user));
    const std::string full = GetTempPathA() + "glint_full.ini";
    struct Case {
        const char* version;  // VXT_OS_VERSION; "bad" fails the query
        const std::string file;
        std::string expectedPath;
    };
    // Version 5.1 puts a bare name in the Windows directory, while 6.1 or a failed query puts it
    // in the user folder. A full path is used as given on either version.
    const Case cases[] = {
        {"5.1", "glint.ini", windows + "\\glint.ini"},
        {"6.1", "glint.ini", user + "\\glint.ini"},
        {"bad", "glint.ini", user + "\\glint.ini"},  // counts as 6
        {"5.1", full, full},
        {"6.1", full, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.file);
        setenv("VXT_OS_VERSION", c.version, 1);
        // Drops what the settings code kept from the previous case, so the new VXT_OS_VERSION
        // takes effect.
        glintcast::ForgetKeptSettings();
        EXPECT_EQ(glintcast::IsVistaOrLater(), std::string(c.version) != "5.1");
        ASSERT_TRUE(glintcast::WriteProfileStringEx("s", "k", "42", c.file.c_str()));
        EXPECT_TRUE(fs::exists(*ToNativePath(c.expectedPath)));
        EXPECT_EQ(glintcast::GetProfileIntEx("s", "k", 7, c.file.c_str()), 42);
        char text[8] = {};
        // Returns 2, the length of "42" without its terminator.
        EXPECT_EQ(glintcast::GetProfileStringEx("s", "k", "", text, sizeof(text), c.file.c_str()),
                  2u);
        fs::remove(*ToNativePath(c.expectedPath));
        // Once the file is removed, the default 7 comes back, so the value came from that file.
        EXPECT_EQ(glintcast::GetProfileIntEx("s", "k", 7, c.file.c_str()), 7);
    }
    unsetenv("VXT_OS_VERSION");
    glintcast::ForgetKeptSettings();
    // The user folder is the application data folder plus \Zorbiant.
    EXPECT_EQ(user, GetAppDataFolderA() + "\\Zorbiant");
    // 259 bytes are too few for the folder, so the buffer is left as it was rather than filled
    // with a cut path.
    char small[259] = "untouched";
    glintcast::GetUserDataFolder(small, sizeof(small));
    EXPECT_STREQ(small, "untouched");
}

TEST(RegistryValue, AKeyPathEndingInABackslashReadsItsDefaultValue) {
    HKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "http\\shell", KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // 5 bytes hold "open" and its NUL.
    RegSetValueExA(key, "", REG_SZ, "open", 5);
    RegCloseKey(key);
    RegistryValueData data;
    // An empty key and an empty value name read the default value of http\shell; REG_SZ reads back
    // as kText.
    ASSERT_TRUE(CRegistryValue("http\\shell", HKEY_CLASSES_ROOT).Read("", "", &data));
    EXPECT_STREQ(data.data, "open");
    EXPECT_EQ(data.kind, RegistryValueData::kText);
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "http");
    RegDeleteKeyA(HKEY_CLASSES_ROOT, "http");
}

// Runs the *InHostFolder tests in a copy of this program, under a name of its
// own: the monitor's cases end every "VextoraTV.exe" of the user.
TEST(HostFolder, RunsInACopyOfTheProgram) {
    // The copy runs from its own folder under VXT_ROOT. The two environment variables are set only
    // for its start and removed right after.
    const fs::path host = fs::path(std::getenv("VXT_ROOT")) / "host";
    fs::create_directories(host);
    const fs::path copy = host / "GlintcastHost.exe";
    fs::copy_file("/proc/self/exe", copy, fs::copy_options::overwrite_existing);
    setenv("GLINTCAST_IN_HOST_FOLDER", "1", 1);
    setenv("GLINTCAST_TEST_BIN", BinFolder().c_str(), 1);
    StartOptions options;
    options.program = copy.string();
    options.parameters = "--gtest_filter=*InHostFolder*";
    const StartResult started = StartProcess(options);
    unsetenv("GLINTCAST_IN_HOST_FOLDER");
    unsetenv("GLINTCAST_TEST_BIN");
    ASSERT_TRUE(started);
    // Waits up to 120000 ms; exit code 0 means every InHostFolder test passed in the copy.
    EXPECT_EQ(WaitForProcessExit(started.pid, 120000), 0);
}

class HostFolderTest : public GlintcastTest {
protected:
    // Outside the copy GLINTCAST_IN_HOST_FOLDER is unset and these tests skip. Inside it, host_ is
    // the copy's own folder, where the logs are written.
    void SetUp() override {
        if (std::getenv("GLINTCAST_IN_HOST_FOLDER") == nullptr) {
            GTEST_SKIP() << "runs in a copy of the program";
        }
        GlintcastTest::SetUp();
        host_ = fs::read_symlink("/proc/self/exe").parent_path();
        fs::create_directories(*ToNativePath(UserFolder()));
    }
    fs::path host_;
};

TEST_F(HostFolderTest, DebugLogLinesInHostFolder) {
    // With the switch at 0, nothing is written, not even an empty file.
    glintcast::SetDebugLogSwitch(0);
    glintcast::WriteDebugLog("quiet", "%s", "nothing");
    EXPECT_FALSE(fs::exists(host_ / "quiet.log"));
    glintcast::SetDebugLogSwitch(1);
    glintcast::WriteDebugLog("glint", "first %d", 1);
    glintcast::WriteDebugLog("glint", "%s", std::string(70000, 'x').c_str());
    const std::string text = ReadAll(host_ / "glint.log");
    // Each line holds the date, the time, a tab, the message and CR LF.
    const std::regex first("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\tfirst 1\r\n");
    EXPECT_TRUE(std::regex_search(text, first)) << text.substr(0, 40);
    // The long message is cut so its line still fits and ends with CR LF.
    const std::string second = text.substr(text.find("\r\n") + 2);
    EXPECT_EQ(second.size(), glintcast::kDebugLogLineBytes - 1);
    EXPECT_EQ(second.substr(second.size() - 3), "x\r\n");
    glintcast::SetDebugLogSwitch(0);
}

TEST_F(HostFolderTest, PaintStatisticAndPaintLogInHostFolder) {
    // This config in the host folder turns on both the debug log and the paint log.
    std::ofstream(host_ / "rarida_config.ini") << "[debug]\r\nopen_log_fun=1\r\nflash_paint=1\r\n";
    const fs::path statistic = *ToNativePath(UserFolder() + "\\rvnetwork.ini");
    fs::remove(statistic);
    const ui::Hwnd parent = MakeWindow("GlintTestParent", {0, 0, 400, 300});
    const int32_t number =
        glintcast::TheApp().DllWndMsg("c.swf", notify_, 0x8001, nullptr, 0, 0, 200, 100, parent);
    ASSERT_NE(number, 0);
    glintcast::CDestopFlash* child = glintcast::TheApp().child(number);
    auto paint = [&] {
        ui::InvalidateRect(child->hwnd(), nullptr, true);
        Pump();
    };
    Pump();
    // Paints until the counter reaches 20; up to that point the statistic file must not exist.
    while (child->paintTimeCount() < 20) {
        paint();
    }
    EXPECT_FALSE(fs::exists(statistic));  // paints 1 to 20 only collect
    // The 21st paint writes the mean to section vstat, key drawflashesp, and restarts the count at
    // 1.
    paint();                              // paint 21
    EXPECT_EQ(child->paintTimeCount(), 1u);
    char mean[16] = {};
    EXPECT_GT(GetPrivateProfileStringA("vstat", "drawflashesp", "", mean, sizeof(mean),
                                       (UserFolder() + "\\rvnetwork.ini").c_str()),
              0u);
    EXPECT_TRUE(std::regex_match(std::string(mean), std::regex("\\d+")));

    // The pop-up never writes the statistic.
    fs::remove(statistic);
    glintcast::TheApp().InitFlashDLL(nullptr);
    ASSERT_TRUE(glintcast::TheApp().PlayFile("p.swf", notify_, nullptr, 0, false));
    // 25 pop-up paints pass the child's threshold of 21, yet no file may appear.
    for (int i = 0; i < 25; ++i) {
        ui::InvalidateRect(glintcast::TheApp().popup()->hwnd(), nullptr, true);
        Pump();
    }
    EXPECT_FALSE(fs::exists(statistic));

    // Each child paint logged its time and its region time, GBK text.
    const std::string log = ReadAll(host_ / "flash_paint.log");
    // Each expected line is a tab, a label, optional blanks, a number with two decimals and a
    // unit, then CR LF. The label and unit are converted to the ANSI code page like the log text.
    const std::string paintLine = Utf8ToAnsi("\t耗时:") + " *\\d+\\.\\d\\d" + Utf8ToAnsi(" 毫秒.");
    const std::string regionLine =
        Utf8ToAnsi("\t计算区域耗时:") + " *\\d+\\.\\d\\d" + Utf8ToAnsi(" 毫秒.");
    EXPECT_TRUE(std::regex_search(log, std::regex(paintLine + "\r\n")));
    EXPECT_TRUE(std::regex_search(log, std::regex(regionLine + "\r\n")));
    ui::DestroyWindow(parent);
    // Leaves the log switch off for the tests that follow.
    glintcast::SetDebugLogSwitch(0);
}

}  // namespace
}  // namespace glintcast_test
