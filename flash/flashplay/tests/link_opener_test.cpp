// The link opener against registry and settings fixtures, with stand-in
// programs (copies of the probe program) that record how they were started.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/os_version.h"
#include "platform/paths.h"
#include "platform/profile_write.h"
#include "platform/registry.h"
#include "settings_tools.h"
#include "url_opener.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;

// The programs live at these Windows paths. SetUp puts a copy of the probe program at kBrowser,
// kGameClient and kHtmViewer; kIe is installed only by the cases that need it and is removed again
// after each case.
constexpr char kBrowser[] = "C:\\Program Files\\Fast Browse\\fastbrowse.exe";
constexpr char kGameFolder[] = "C:\\Games\\ORV";
constexpr char kGameClient[] = "C:\\Games\\ORV\\rozaruz.exe";
constexpr char kIe[] = "C:\\Program Files\\Internet Explorer\\iexplore.exe";
constexpr char kHtmViewer[] = "C:\\Tools\\htmview.exe";
constexpr char kAppPathsIe[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";

// Converts a Windows-style path through ToNativePath so std::filesystem can create, copy and
// remove the fixture files.
fs::path Native(const std::string& windowsPath) {
    return *ToNativePath(windowsPath);
}

// Writes text as the unnamed default value of root\path, creating the key if needed. The stored
// size counts the terminating NUL, so "open" is stored as 5 bytes.
void SetDefault(HKey root, const std::string& path, const std::string& text) {
    HKey key;
    ASSERT_EQ(RegCreateKeyExA(root, path, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetValueExA(key, "", REG_SZ, text.c_str(), static_cast<uint32_t>(text.size() + 1));
    RegCloseKey(key);
}

// The uninstall key name holds non-ASCII characters. It is converted from UTF-8 to the ANSI code
// page before it reaches the narrow registry calls, both where a case writes it and where the
// cleanup loop deletes it.
std::string UninstallKey() {
    return Utf8ToAnsi("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ORV游戏_is1");
}

// One started stand-in program: its file name, command line and arguments.
struct Started {
    // Only the file name: Reports strips the folder from the exe= line.
    std::string program;
    std::string commandLine;
    std::vector<std::string> args;
    // The defaulted equality compares all three fields, so one EXPECT_EQ checks the program, the
    // command line and the arguments together.
    bool operator==(const Started&) const = default;
};

// Lets gtest print a mismatching Started as "name [command line] <arg> <arg>".
std::ostream& operator<<(std::ostream& out, const Started& s) {
    out << s.program << " [" << s.commandLine << "]";
    for (const std::string& a : s.args) {
        out << " <" << a << ">";
    }
    return out;
}

class LinkOpenerTest : public ::testing::Test {
protected:
    // The OS version override and the kept settings are cleared so each test starts fresh.
    // VXT_PROBE_OUT points each started probe's report at a %p-named .txt file under out_.
    void SetUp() override {
        SetOsVersionOverride(std::nullopt);
        glintcast::ForgetKeptSettings();
        out_ = fs::path(std::getenv("VXT_ROOT")) / "opened";
        setenv("VXT_PROBE_OUT", (out_ / "%p.txt").c_str(), 1);
        setenv("VXT_PROBE_SLEEP_MS", "0", 1);
        setenv("VXT_PROBE_EXE", "1", 1);
        for (const char* program : {kBrowser, kGameClient, kHtmViewer}) {
            Install(program);
        }
        // A 260-byte buffer is used because the settings test shows a 259-byte buffer is left
        // untouched. The folder is created so WritePrivateProfileStringA has somewhere to write.
        char folder[260] = {};
        glintcast::GetUserDataFolder(folder, sizeof(folder));
        fs::create_directories(Native(folder));
        userFolder_ = folder;
    }

    // Copies the probe program from beside the test executable, found through /proc/self/exe, to
    // the given path. An earlier copy is overwritten, so any program the opener starts reports how
    // it was launched.
    static void Install(const std::string& windowsPath) {
        const fs::path target = Native(windowsPath);
        fs::create_directories(target.parent_path());
        fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / "vxt_process_probe",
                      target, fs::copy_options::overwrite_existing);
    }

    // Writes one key into an ini file inside the user data folder; a failing ASSERT ends only this
    // helper.
    void WriteSetting(const char* file, const char* section, const char* key,
                      const std::string& value) {
        ASSERT_TRUE(WritePrivateProfileStringA(section, key, value.c_str(),
                                               (userFolder_ + "\\" + file).c_str()));
    }

    // Clicks `address` as a Flash window does; the programs started.
    std::vector<Started> Click(const std::string& address, size_t expected) {
        // Clears the reports of earlier clicks so only the programs this click starts are counted.
        fs::remove_all(out_);
        fs::create_directories(out_);
        glintcast::CUrlOpener opener;
        // OpenLink runs only when OpenWithPreferredBrowser returns false, so a case with a usable
        // preferred browser must see exactly that browser.
        if (!opener.OpenWithPreferredBrowser(address.c_str(), ShowCommand::ShowNormal)) {
            opener.OpenLink(address.c_str());
        }
        // When programs are expected, the loop waits up to 10 s and stops as soon as that many
        // reports exist. With zero expected it always waits the full 300 ms, so a late start still
        // shows up as an unwanted report.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(expected > 0 ? 10000 : 300);
        std::vector<Started> started;
        while (std::chrono::steady_clock::now() < deadline) {
            started = Reports();
            // The test uses >= rather than ==, so surplus reports stay in the returned list and
            // fail the comparison.
            if (expected > 0 && started.size() >= expected) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return started;
    }

    // Parses every finished report file. Lines starting with exe=, commandline= and arg= fill the
    // fields, and all other lines are ignored. Every case expects at most one program, so the file
    // order does not matter.
    std::vector<Started> Reports() const {
        std::vector<Started> out;
        for (const auto& entry : fs::directory_iterator(out_)) {
            if (entry.path().extension() != ".txt") {
                continue;  // still being written
            }
            std::ifstream in(entry.path());
            Started s;
            for (std::string line; std::getline(in, line);) {
                // rfind(prefix, 0) == 0 is a starts-with test; substr(4) and substr(12) drop
                // "exe=" and "commandline=".
                if (line.rfind("exe=", 0) == 0) {
                    s.program = fs::path(line.substr(4)).filename();
                } else if (line.rfind("commandline=", 0) == 0) {
                    s.commandLine = line.substr(12);
                } else if (line.rfind("arg=", 0) == 0) {
                    s.args.push_back(line.substr(4));
                }
            }
            out.push_back(s);
        }
        return out;
    }

    // out_ holds the report folder under VXT_ROOT. userFolder_ holds the Windows-style user data
    // folder, used to build the ini file paths.
    fs::path out_;
    std::string userFolder_;
};

TEST_F(LinkOpenerTest, ChoosesTheProgramByTheRegistryAndTheSettings) {
    // The program paths are quoted the way the registry commands hold them, so the expected
    // command lines start with the quoted path.
    const std::string ie = std::string("\"") + kIe + "\"";
    const std::string viewer = std::string("\"") + kHtmViewer + "\"";
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::string address;
        std::vector<Started> expected;
    };
    // Returns a setup that maps .htm to the htmview.doc class with the given open command. This
    // handler is where the chain ends in several cases.
    auto htm = [&](const std::string& command) {
        return [=] {
            SetDefault(HKEY_CLASSES_ROOT, ".htm", "htmview.doc");
            SetDefault(HKEY_CLASSES_ROOT, "htmview.doc\\shell\\open\\command", command);
        };
    };
    // Names the game client in rvnetwork.ini, section gamepath, key PATH.
    auto gamePath = [&] { WriteSetting("rvnetwork.ini", "gamepath", "PATH", kGameClient); };
    const std::string game = "http://g.example/play?gargv=abc&b=1";
    const Case cases[] = {
        {"game link, client from the settings",
         gamePath,
         game,
         {{"rozaruz.exe", "rozaruz://abc", {}}}},
        {"game link at the end",
         gamePath,
         "http://g.example/play?x=1&gargv=abc",
         {{"rozaruz.exe", "rozaruz://abc", {}}}},
        {"game link, client from its uninstall entry",
         [&] {
             // Only the install folder is written; the expected program is rozaruz.exe inside it.
             // sizeof(kGameFolder) includes the NUL.
             HKey key;
             RegCreateKeyExA(HKEY_LOCAL_MACHINE, UninstallKey(), KEY_ALL_ACCESS, &key);
             RegSetValueExA(key, "InstallLocation", REG_SZ, kGameFolder, sizeof(kGameFolder));
             RegCloseKey(key);
         },
         game,
         {{"rozaruz.exe", "rozaruz://abc", {}}}},
        {"empty game argument: the browser chain",
         [&] {
             // gargv is empty here, so even with a client configured the link goes to the .htm
             // handler. The expected command line shows the address without the quotation marks
             // that surround %1 in the command.
             gamePath();
             htm(viewer + " \"%1\"")();
         },
         "http://g.example/play?gargv=&b=1",
         {{"htmview.exe",
           viewer + " http://g.example/play?gargv=&b=1",
           {"http://g.example/play?gargv=&b=1"}}}},
        {"game link without any client: no start, the chain",
         htm(viewer + " \"%1\""),
         game,
         {{"htmview.exe", viewer + " " + game, {game}}}},
        {"preferred browser first, game links too",
         [&] {
             // The preferred browser in qorstane.ini (section config, key ph) wins even over a
             // configured game client. Its command line is the unquoted browser path followed by
             // the quoted address.
             gamePath();
             WriteSetting("qorstane.ini", "config", "ph", kBrowser);
         },
         game,
         {{"fastbrowse.exe", std::string(kBrowser) + " \"" + game + "\"", {game}}}},
        {"preferred browser naming a folder: the chain",
         [&] {
             // ph names a folder, not a program, so it is passed over and the .htm handler with a
             // bare %1 runs.
             WriteSetting("qorstane.ini", "config", "ph", "C:\\Program Files\\Fast Browse");
             htm(viewer + " %1")();
         },
         "http://a.example/",
         {{"htmview.exe", viewer + " http://a.example/", {"http://a.example/"}}}},
        {"IE the default browser",
         [&] {
             Install(kIe);
             // The default verb " Open " has surrounding blanks and still selects the open
             // command, which starts IE.
             SetDefault(HKEY_CLASSES_ROOT, "http\\shell", " Open ");
             SetDefault(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", ie + " %1");
         },
         "http://a.example/",
         {{"iexplore.exe", ie + " http://a.example/", {"http://a.example/"}}}},
        {"IE the default, but the shell fails: the .htm handler",
         [&] {
             SetDefault(HKEY_CLASSES_ROOT, "http\\shell\\open\\command",
                        "\"C:\\gone\\iexplore.exe\" %1");
             htm(viewer + " -url")();
         },
         "http://a.example/",
         {{"htmview.exe", viewer + " -url http://a.example/", {"-url", "http://a.example/"}}}},
        {"IE installed, not the default",
         [&] {
             Install(kIe);
             // The default http command names the viewer, not IE. Because App Paths names IE, IE
             // starts with -new and the quoted address.
             SetDefault(HKEY_CLASSES_ROOT, "http\\shell", "open");
             SetDefault(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", viewer + " %1");
             SetDefault(HKEY_LOCAL_MACHINE, kAppPathsIe, kIe);
         },
         "http://a.example/",
         {{"iexplore.exe", ie + " -new \"http://a.example/\"", {"-new", "http://a.example/"}}}},
        {"neither: IE's file in Program Files",
         [&] { Install(kIe); },
         "http://a.example/",
         {{"iexplore.exe", ie + " -new http://a.example/", {"-new", "http://a.example/"}}}},
    };
    // SCOPED_TRACE names the failing case. Each case's setup runs against the empty fixture left
    // by the previous cleanup.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        EXPECT_EQ(Click(c.address, c.expected.size()), c.expected);
        // Back to an empty fixture.
        for (const char* key : {"http", ".htm", "htmview.doc"}) {
            // Clears every key a case may have written under HKEY_CLASSES_ROOT, together with its
            // subkeys, so the next case sees no handler.
            RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
            RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
        }
        for (const std::string& key : {std::string(kAppPathsIe), UninstallKey()}) {
            // These keys are written without subkeys, so RegDeleteKeyA alone removes them.
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
        }
        // The ini files and the IE copy go too, so no setting or program carries over to the next
        // case.
        fs::remove(Native(userFolder_ + "\\rvnetwork.ini"));
        fs::remove(Native(userFolder_ + "\\qorstane.ini"));
        fs::remove(Native(kIe));
    }
}

// Each address reaches its program as one argument; only web addresses (and
// bare host names, as http://) are opened at all.
TEST_F(LinkOpenerTest, HostileAddressesStayOneArgumentOrAreRefused) {
    // With both settings present, the preferred browser is chosen first.
    WriteSetting("qorstane.ini", "config", "ph", kBrowser);
    WriteSetting("rvnetwork.ini", "gamepath", "PATH", kGameClient);
    // The address holds a quotation mark, a separate-looking word and a trailing backslash. It
    // must reach the browser unchanged as a single argument.
    const std::string quoted = "http://a.example/x\" -evil \"y\\";
    const std::vector<Started> viaBrowser = Click(quoted, 1);
    ASSERT_EQ(viaBrowser.size(), 1u);
    EXPECT_EQ(viaBrowser[0].args, std::vector<std::string>{quoted});

    // The game argument is taken raw: blanks and quotation marks stay in one word.
    fs::remove(Native(userFolder_ + "\\qorstane.ini"));
    const std::vector<Started> game = Click("http://g.example/?gargv=a\"b c&x=1", 1);
    ASSERT_EQ(game.size(), 1u);
    EXPECT_EQ(game[0].program, "rozaruz.exe");
    EXPECT_EQ(SplitArguments(game[0].commandLine), std::vector<std::string>{"rozaruz://a\"b c"});

    // Restores the browser setting and registers a .htm handler, so a wrongly accepted address
    // below would start a program and be caught.
    WriteSetting("qorstane.ini", "config", "ph", kBrowser);
    SetDefault(HKEY_CLASSES_ROOT, ".htm", "htmview.doc");
    SetDefault(HKEY_CLASSES_ROOT, "htmview.doc\\shell\\open\\command",
               std::string("\"") + kHtmViewer + "\" \"%1\"");
    // A host name without a scheme is a web address.
    const std::vector<Started> bare = Click("www.example.com/promo", 1);
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].args, std::vector<std::string>{"http://www.example.com/promo"});
    // A file URL, local paths, a word without a dot, the game scheme and the empty string are all
    // refused. Click with 0 waits 300 ms and expects no reports at all.
    for (const std::string& address :
         {std::string("file:///C:/Tools/htmview.exe"), std::string(kHtmViewer),
          std::string("promo"), std::string("C:\\Tools\\page.htm"), std::string("rozaruz://abc"),
          std::string("")}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(Click(address, 0), std::vector<Started>{});
    }
}

}  // namespace
