// Shell links and the per-thread COM count they need.
#include "platform/com/shell_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/com/apartment.h"
#include "platform/paths.h"

namespace fs = std::filesystem;
using namespace plat;
using namespace plat::com;

namespace {

// Every file these tests write goes under the folder named by VXT_ROOT.
fs::path Root() {
    return fs::path(std::getenv("VXT_ROOT"));
}

// Reads the whole file as raw bytes, so a test can alter single bytes and write them back.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    // trunc makes each write replace the file whole.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A link made on a thread that started COM.
class ShellLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitialize(), S_OK);
        ASSERT_EQ(CreateShellLink(&link_), S_OK);
    }
    void TearDown() override {
        // The link is released before COM stops on this thread.
        link_.reset();
        CoUninitialize();
    }
    std::unique_ptr<ShellLink> link_;
};

TEST(ComThread, StartsAndStopsAreCountedPerThread) {
    std::unique_ptr<ShellLink> link;
    EXPECT_EQ(CreateShellLink(&link), CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoInitialize(), S_OK);
    // Starts are counted per thread. The second start returns S_FALSE and needs its own
    // CoUninitialize.
    EXPECT_EQ(CoInitialize(), S_FALSE);
    std::thread([] {
        std::unique_ptr<ShellLink> other;
        // A new thread starts with a count of zero, even while this thread has COM started.
        EXPECT_FALSE(IsComInitialized());
        EXPECT_EQ(CreateShellLink(&other), CO_E_NOTINITIALIZED);
    }).join();
    CoUninitialize();
    // One stop of two leaves COM started, so a link can still be made.
    EXPECT_EQ(CreateShellLink(&link), S_OK);
    CoUninitialize();
    CoUninitialize();  // one stop too many is ignored
    EXPECT_FALSE(IsComInitialized());
    EXPECT_EQ(CoInitialize(), S_OK);
    CoUninitialize();
    // COM is stopped here, yet a null argument is reported as E_POINTER. The pointer is therefore
    // checked before the COM count.
    EXPECT_EQ(CreateShellLink(nullptr), E_POINTER);
}

TEST_F(ShellLinkTest, SavedLinkReadsBackWithNarrowAndWideTexts) {
    const fs::path folder = Root() / fs::u8path("开始菜单");
    fs::create_directories(folder);
    // The narrow setters take ANSI text, while the reads below return UTF-16, so the round trip
    // crosses code pages both ways.
    const std::string app = Utf8ToAnsi("C:/程序/Vextora");
    ASSERT_EQ(link_->SetPathA(Utf8ToAnsi("C:\\程序\\Vextora\\VextoraTV.exe")), S_OK);
    ASSERT_EQ(link_->SetWorkingDirectoryA(app), S_OK);
    ASSERT_EQ(link_->SetDescriptionA(app), S_OK);
    ASSERT_EQ(link_->SetArgumentsW(u"-x \"y\""), S_OK);
    const WString file = ToWindowsPathW((folder / "Vextora.lnk").string());
    // Passing true remembers the file, so currentFile() names it afterwards.
    ASSERT_EQ(link_->Save(file, true), S_OK);
    EXPECT_EQ(link_->currentFile(), file);

    std::unique_ptr<ShellLink> read;
    ASSERT_EQ(CreateShellLink(&read), S_OK);
    ASSERT_EQ(read->Load(file), S_OK);
    EXPECT_EQ(read->path(), u"C:\\程序\\Vextora\\VextoraTV.exe");
    EXPECT_EQ(read->workingDirectory(), u"C:/程序/Vextora");
    EXPECT_EQ(read->description(), u"C:/程序/Vextora");
    EXPECT_EQ(read->arguments(), u"-x \"y\"");
    EXPECT_EQ(read->currentFile(), file);

    // Saving again replaces the file whole; without `remember` the current
    // file stays.
    ASSERT_EQ(link_->SetPathW(u"D:\\other.exe"), S_OK);
    const WString copy = ToWindowsPathW((folder / "Copy.lnk").string());
    ASSERT_EQ(link_->Save(copy, false), S_OK);
    EXPECT_EQ(link_->currentFile(), file);
    ASSERT_EQ(read->Load(copy), S_OK);
    EXPECT_EQ(read->path(), u"D:\\other.exe");
}

TEST_F(ShellLinkTest, EveryStepAnswersItsOwnFailure) {
    // kMaxShellLinkText is the largest length accepted: one unit more gives E_INVALIDARG, and
    // exactly that many gives S_OK.
    EXPECT_EQ(link_->SetDescriptionW(WString(kMaxShellLinkText + 1, u'd')), E_INVALIDARG);
    EXPECT_EQ(link_->SetDescriptionW(WString(kMaxShellLinkText, u'd')), S_OK);
    EXPECT_TRUE(Failed(link_->Save(ToWindowsPathW((Root() / "missing" / "x.lnk").string()), true)));
    EXPECT_EQ(link_->Save(u"", true), E_INVALIDARG);
    EXPECT_EQ(link_->Load(ToWindowsPathW((Root() / "none.lnk").string())),
              HResultFromWin32(ERROR_FILE_NOT_FOUND));
    // None of the failed Save or Load calls set the current file.
    EXPECT_TRUE(link_->currentFile().empty());
}

TEST_F(ShellLinkTest, ADamagedOrForeignFileIsRefusedAndChangesNothing) {
    ASSERT_EQ(link_->SetPathW(u"C:\\a.exe"), S_OK);
    const fs::path good = Root() / "good.lnk";
    // Saved without being remembered; its bytes are then read to build altered copies.
    ASSERT_EQ(link_->Save(ToWindowsPathW(good.string()), false), S_OK);
    const std::string bytes = ReadBytes(good);

    // A field of a later writer (tag 9) is skipped.
    std::string extended = bytes;
    extended[10] = static_cast<char>(extended[10] + 1);  // one field more
    extended += std::string("\x09\x00\x02\x00\x00\x00zz", 8);
    const fs::path later = Root() / "later.lnk";
    WriteBytes(later, extended);
    std::unique_ptr<ShellLink> read;
    ASSERT_EQ(CreateShellLink(&read), S_OK);
    ASSERT_EQ(read->Load(ToWindowsPathW(later.string())), S_OK);
    EXPECT_EQ(read->path(), u"C:\\a.exe");

    std::string version = bytes;
    version[8] = 2;
    std::string odd = bytes;
    odd[14] = 3;  // the path field's byte length
    std::string twice = bytes;
    twice[10] = static_cast<char>(twice[10] + 1);
    twice += bytes.substr(12, 6 + 16);  // the path field again
    // Each entry differs from the good file in one way: too short, only header text, plain text, a
    // changed version byte, an odd field length, a duplicated field, or one extra trailing byte.
    const std::string damaged[] = {
        bytes.substr(0, bytes.size() - 1),
        "VXTLINK",
        "not a link at all",
        version,
        odd,
        twice,
        bytes + "x",
    };
    // Setting a path first shows that each refused load leaves the object unchanged.
    ASSERT_EQ(read->SetPathW(u"kept"), S_OK);
    for (const std::string& content : damaged) {
        // The same file is overwritten for every case.
        const fs::path file = Root() / "bad.lnk";
        WriteBytes(file, content);
        EXPECT_EQ(read->Load(ToWindowsPathW(file.string())), HResultFromWin32(ERROR_BAD_FORMAT));
        EXPECT_EQ(read->path(), u"kept");
    }
}

}  // namespace
