// The per-user upload speed file: its bytes, what a load takes from it, and
// user ids that must not name a file outside the folder.
#include <gtest/gtest.h>

#include "mlc/uservideo/upload_speed_file.h"
#include "platform/files.h"

namespace {

// Folder installed for every test; the id test below checks that nothing is written into its
// sibling "C:\data\other" or into "C:\data" itself.
const std::u16string kFolder = u"C:\\data\\UGC";

class SpeedFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is created before it is installed, so the saves in each test write into a
        // directory that already exists.
        ASSERT_TRUE(plat::fs::CreateDirectories(kFolder));
        SetUserVideoFolder(kFolder);
    }
    void TearDown() override { SetUserVideoFolder(u""); }

    // Writes bytes that did not come from SaveUploadSpeedMode, so a load can be fed malformed or
    // out-of-range content; a failed ASSERT here returns only from this helper.
    static void WriteRaw(const std::u16string& user, const std::string& bytes) {
        ASSERT_TRUE(plat::fs::WriteFileAtomic(GetUploadSpeedModeFile(user), bytes));
    }
    static std::optional<std::string> ReadRaw(const std::u16string& user) {
        return plat::fs::ReadFile(plat::Utf16ToUtf8(GetUploadSpeedModeFile(user)));
    }
};

// Saving {2, 512} over {3, 512} rewrites the file without maxspeedlimit: the limit is kept only in
// mode 3, and both forms end their lines with CRLF.
TEST_F(SpeedFile, SavedBytesCarryTheLimitOnlyForCustomMode) {
    SaveUploadSpeedMode({3, 512}, u"u7");
    EXPECT_EQ(ReadRaw(u"u7").value_or("<none>"),
              "<?xml version='1.0' encoding='utf-8' ?>\r\n"
              "<uploadspeedmode mode=\"3\" maxspeedlimit=\"512\"/>\r\n");
    SaveUploadSpeedMode({2, 512}, u"u7");
    EXPECT_EQ(ReadRaw(u"u7").value_or("<none>"),
              "<?xml version='1.0' encoding='utf-8' ?>\r\n"
              "<uploadspeedmode mode=\"2\"/>\r\n");
}

TEST_F(SpeedFile, LoadTakesOnlyValidSettings) {
    struct Case {
        const char* name;
        // A null content means the file is deleted and nothing is written, so the load finds no
        // file.
        const char* content;  // nullptr: no file
        tagUploadSpeedSetting expected;
    };
    const char* head = "<?xml version='1.0' encoding='utf-8' ?>\r\n";
    // Every case starts from {1, 77}: a rejected file leaves {1, 77}, mode 2 keeps speed 77, and
    // mode 3 needs a maxspeedlimit from 10 to 2048 inclusive, so 9, 5000 and a missing limit are
    // all rejected.
    const Case cases[] = {
        {"missing", nullptr, {1, 77}},
        {"malformed", "<uploadspeedmode mode=\"2\"", {1, 77}},
        {"other element", "<speed mode=\"2\"/>", {1, 77}},
        {"mode 2", "<uploadspeedmode mode=\"2\"/>", {2, 77}},
        {"mode 4", "<uploadspeedmode mode=\"4\"/>", {1, 77}},
        {"mode 3 in range", "<uploadspeedmode mode=\"3\" maxspeedlimit=\"512\"/>", {3, 512}},
        {"mode 3 at 10", "<uploadspeedmode mode=\"3\" maxspeedlimit=\"10\"/>", {3, 10}},
        {"mode 3 at 2048", "<uploadspeedmode mode=\"3\" maxspeedlimit=\"2048\"/>", {3, 2048}},
        {"mode 3 too fast", "<uploadspeedmode mode=\"3\" maxspeedlimit=\"5000\"/>", {1, 77}},
        {"mode 3 too slow", "<uploadspeedmode mode=\"3\" maxspeedlimit=\"9\"/>", {1, 77}},
        {"mode 3 no limit", "<uploadspeedmode mode=\"3\"/>", {1, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting first keeps the file of an earlier case from being read by the "missing" case.
        plat::fs::DeleteFile(GetUploadSpeedModeFile(u"u1"));
        if (c.content != nullptr) {
            WriteRaw(u"u1", std::string(head) + c.content);
        }
        tagUploadSpeedSetting setting{1, 77};
        LoadUploadSpeedMode(u"u1", setting);
        EXPECT_EQ(setting.mode, c.expected.mode);
        EXPECT_EQ(setting.speed, c.expected.speed);
    }
}

TEST_F(SpeedFile, SaveThenLoadRoundTrips) {
    // A non-ASCII user id still names a file, and the top limit of 2048 survives the round trip.
    SaveUploadSpeedMode({3, 2048}, u"用户");
    // Speed starts at 0, so a 2048 after the load can only have come from the file.
    tagUploadSpeedSetting setting{1, 0};
    LoadUploadSpeedMode(u"用户", setting);
    EXPECT_EQ(setting.mode, 3);
    EXPECT_EQ(setting.speed, 2048);
}

TEST_F(SpeedFile, IdsThatLeaveTheFolderHaveNoFile) {
    ASSERT_TRUE(plat::fs::CreateDirectories(u"C:\\data\\other"));
    // Each id is empty, is "..", or holds a separator or a drive colon, so no file name is made:
    // the save writes nothing and the load sets mode 1 while leaving speed 5.
    for (const char16_t* id : {u"", u"..\\other\\x", u"../x", u"a\\b", u"C:x", u".."}) {
        SCOPED_TRACE(plat::Utf16ToUtf8(id));
        EXPECT_EQ(GetUploadSpeedModeFile(id), u"");
        SaveUploadSpeedMode({3, 100}, id);
        tagUploadSpeedSetting setting{2, 5};
        LoadUploadSpeedMode(id, setting);
        EXPECT_EQ(setting.mode, 1);
        EXPECT_EQ(setting.speed, 5);
    }
    // Neither the sibling folder nor the parent folder gained a file from those saves.
    EXPECT_TRUE(plat::fs::FindFilesW(u"C:\\data\\other\\*.*")
                    .value_or(std::vector<plat::fs::FoundEntryW>{})
                    .empty());
    EXPECT_TRUE(plat::fs::FindFilesW(u"C:\\data\\*.xml")
                    .value_or(std::vector<plat::fs::FoundEntryW>{})
                    .empty());
    SetUserVideoFolder(u"");
    EXPECT_EQ(GetUploadSpeedModeFile(u"u1"), u"");
}

// A speed difference counts as a change only in mode 3, while any mode difference counts;
// LeadingDecimal skips leading spaces, takes a sign, stops at the first non-digit, gives 0 when no
// digit leads and clamps overflow to INT32_MAX.
TEST(UploadSpeedRules, ChangeAndNumberReading) {
    EXPECT_FALSE(UploadSpeedChanged({3, 100}, {3, 100}));
    EXPECT_TRUE(UploadSpeedChanged({3, 100}, {3, 101}));
    EXPECT_FALSE(UploadSpeedChanged({1, 100}, {1, 300}));
    EXPECT_TRUE(UploadSpeedChanged({1, 0}, {2, 0}));
    EXPECT_EQ(LeadingDecimal(u"  42abc"), 42);
    EXPECT_EQ(LeadingDecimal(u"-7"), -7);
    EXPECT_EQ(LeadingDecimal(u"x1"), 0);
    EXPECT_EQ(LeadingDecimal(u"99999999999"), INT32_MAX);
}

}  // namespace
