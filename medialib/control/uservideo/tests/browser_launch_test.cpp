// Opening a page in the browser: which registry entry wins, how the
// ".htm" handler's command is cut, and that the address always travels as
// one quoted argument. Starts are recorded, not run (VXT_RECORD_STARTS).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "mlc/uservideo/browser_launch.h"
#include "platform/codepage.h"
#include "platform/start_recording.h"

namespace {

// App Paths key whose default value names the browser tried first when OpenUrlInBrowser is asked
// to prefer it; SetUp deletes it so a test has this entry only if it writes one.
constexpr char16_t kIePath[] =
    u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";

// Writes value as the key's unnamed default REG_SZ value, creating the key if needed. The byte
// count is UTF-16 units plus the terminator, two bytes each, so u"ab" is stored as 6 bytes. An
// ASSERT here returns only from this helper, so the calling test goes on running.
void SetDefault(plat::HKey root, const std::u16string& key, const std::u16string& value) {
    plat::HKey handle;
    ASSERT_EQ(plat::RegCreateKeyExW(root, key, plat::KEY_ALL_ACCESS, &handle), 0);
    ASSERT_EQ(plat::RegSetValueExW(handle, u"", plat::REG_SZ, value.c_str(),
                                   static_cast<uint32_t>((value.size() + 1) * 2)),
              0);
    plat::RegCloseKey(handle);
}

class BrowserLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts go to starts.txt under VXT_ROOT; removing the old file means Starts() returns
        // only what this test launched.
        record_ = std::string(std::getenv("VXT_ROOT")) + "/starts.txt";
        std::filesystem::remove(record_);
        setenv("VXT_RECORD_STARTS", record_.c_str(), 1);
        // Every test shares one registry, so all three entries OpenUrlInBrowser reads are cleared
        // and each test writes only the ones its case needs.
        plat::RegDeleteTreeW(plat::HKEY_LOCAL_MACHINE, kIePath);
        plat::RegDeleteTreeW(plat::HKEY_CLASSES_ROOT, u".htm");
        plat::RegDeleteTreeW(plat::HKEY_CLASSES_ROOT, u"htmfile");
    }
    // Only the variable is cleared; the record file stays until the next SetUp removes it.
    void TearDown() override { unsetenv("VXT_RECORD_STARTS"); }
    // Each recorded start is one line, tab-separated: "launch\t<command line>" for a command,
    // "open\t<target>\t<parameters>" for a shell open.
    std::vector<std::string> Starts() const { return plat::ReadRecordedStarts(record_); }

    std::string record_;
};

// With both entries present, the third argument picks the winner: true takes the App Paths value,
// false the htmfile open command. Either way the address is added as one quoted argument.
TEST_F(BrowserLaunch, InternetExplorerFirstWhenPreferred) {
    SetDefault(plat::HKEY_LOCAL_MACHINE, kIePath, u"C:\\Program Files\\IE\\iexplore.exe");
    SetDefault(plat::HKEY_CLASSES_ROOT, u".htm", u"htmfile");
    SetDefault(plat::HKEY_CLASSES_ROOT, u"htmfile\\shell\\open\\command", u"C:\\b\\web.exe \"%1\"");
    EXPECT_TRUE(OpenUrlInBrowser(u"http://h/play_k.html", plat::ShowCommand::Show, true));
    EXPECT_TRUE(OpenUrlInBrowser(u"http://h/play_k.html", plat::ShowCommand::Show, false));
    EXPECT_EQ(Starts(), (std::vector<std::string>{
                            "launch\tC:\\Program Files\\IE\\iexplore.exe \"http://h/play_k.html\"",
                            "launch\tC:\\b\\web.exe \"http://h/play_k.html\""}));
}

// No App Paths entry exists, so the htmfile command is used even though the preference is true.
// The command is cut before the first "%1" that stands alone, quoted or not, and the quoted
// address is added. A command with no placeholder keeps all its text, and "--a=%1x" is kept
// because that %1 is part of a longer word.
TEST_F(BrowserLaunch, HtmCommandIsCutBeforeItsPlaceholder) {
    const struct {
        const char16_t* command;
        const char* expected;
    } cases[] = {
        {u"\"C:\\b\\web.exe\" -new \"%1\" -x", "launch\t\"C:\\b\\web.exe\" -new \"http://a\""},
        {u"C:\\b\\web.exe %1 -x", "launch\tC:\\b\\web.exe \"http://a\""},
        {u"C:\\b\\web.exe -x", "launch\tC:\\b\\web.exe -x \"http://a\""},
        {u"C:\\b\\web.exe --a=%1x \"%1\"", "launch\tC:\\b\\web.exe --a=%1x \"http://a\""},
    };
    SetDefault(plat::HKEY_CLASSES_ROOT, u".htm", u"htmfile");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Cleared for each case so Starts() holds exactly one line per case.
        std::filesystem::remove(record_);
        SetDefault(plat::HKEY_CLASSES_ROOT, u"htmfile\\shell\\open\\command", c.command);
        EXPECT_TRUE(OpenUrlInBrowser(u"http://a", plat::ShowCommand::Show, true));
        EXPECT_EQ(Starts(), std::vector<std::string>{c.expected});
    }
}

// An empty App Paths value and an empty htm command are both skipped. The call falls back to a
// shell open of the bare address with empty parameters, and it still reports success.
TEST_F(BrowserLaunch, EmptyValuesCountAsMissingAndTheShellIsLast) {
    SetDefault(plat::HKEY_LOCAL_MACHINE, kIePath, u"");
    SetDefault(plat::HKEY_CLASSES_ROOT, u".htm", u"htmfile");
    SetDefault(plat::HKEY_CLASSES_ROOT, u"htmfile\\shell\\open\\command", u"");
    EXPECT_TRUE(OpenUrlInBrowser(u"http://a/b", plat::ShowCommand::Show, true));
    EXPECT_EQ(Starts(), std::vector<std::string>{"open\thttp://a/b\t"});
}

TEST_F(BrowserLaunch, QuotesInTheAddressStayInsideItsArgument) {
    SetDefault(plat::HKEY_LOCAL_MACHINE, kIePath, u"C:\\ie.exe");
    // The quote in the address must not end the argument; splitting the recorded command line must
    // give back exactly two arguments, the second of them the whole address.
    EXPECT_TRUE(OpenUrlInBrowser(u"http://a/x\" -evil", plat::ShowCommand::Show, true));
    const auto starts = Starts();
    ASSERT_EQ(starts.size(), 1u);
    // substr(7) drops the "launch\t" prefix, six letters and a tab, before the line is split.
    const auto arguments = plat::SplitCommandLine(starts[0].substr(7));
    EXPECT_EQ(arguments, (std::vector<std::string>{"C:\\ie.exe", "http://a/x\" -evil"}));
}

// The buffer holds 260 units. A missing key gives a nonzero result. A 300-unit value gives 0 but
// leaves the buffer empty. A 259-unit value plus its terminator fills the buffer exactly and comes
// back whole.
TEST(ReadRegDefault, MissingKeyEmptyAndTooLongValues) {
    char16_t out[260];
    EXPECT_NE(ReadRegDefaultValue(plat::HKEY_CLASSES_ROOT, u"no.such.key", out), 0);
    SetDefault(plat::HKEY_CLASSES_ROOT, u"long.value", std::u16string(300, u'x'));
    EXPECT_EQ(ReadRegDefaultValue(plat::HKEY_CLASSES_ROOT, u"long.value", out), 0);
    EXPECT_EQ(out[0], 0);
    SetDefault(plat::HKEY_CLASSES_ROOT, u"fits.value", std::u16string(259, u'y'));
    EXPECT_EQ(ReadRegDefaultValue(plat::HKEY_CLASSES_ROOT, u"fits.value", out), 0);
    EXPECT_EQ(std::u16string(out).size(), 259u);
}

}  // namespace
