// The outside parse service end to end on a GBK page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_check.h"
#include "library_under_test.h"
#include "loopback_settings.h"
#include "page_server.h"

using namespace linkprobe_test;

namespace {

// "<br>" and the GBK bytes of the word for "download", then two items and a
// third address outside the section.
const std::string kParsePage =
    "<html><td>ignored \"http://media.test/x/0.mp4\" target=_blank</td>\n"
    "<td><br>\xCF\xC2\xD4\xD8:\n"
    "<a href=\"http://media.test/v/1.mp4\" target=_blank>1</a>\n"
    "<a href=\"http://media.test/v/2.mp4\" target=_blank>2</a>\n"
    "</td><td>\"http://media.test/x/3.mp4\" target=_blank</td></html>";

// Before each test, serves kParsePage as the parse-service page on a loopback PageServer, points
// the library's settings at that server, and loads the library.
class ParseService : public ::testing::Test {
protected:
    void SetUp() override {
        // The charset header declares GBK, which matches the raw bytes of the section marker in
        // kParsePage.
        server_.Serve("/parse.php", kParsePage, "text/html; charset=gbk");
        // This must run before any resolve call, because the library finds the parse service
        // through the settings file that this writes.
        UseLoopbackSettings(server_);
        lib_ = &LoadLinkprobe();
        ASSERT_NE(lib_->handle, nullptr);
    }
    // Calls the Flvcd2 export with a 4096-byte buffer, keeps the return value in code_ and returns
    // the text left in the buffer. The default page address holds a space, '?', '=' and '&', so
    // the request target can show how the query is encoded.
    std::string Resolve(int type, const char* definition, const char* extra1 = "",
                        const char* page = "http://site.test/a b.html?x=1&y=2") {
        // The buffer is zero-filled, so a call that writes nothing yields an empty answer instead
        // of leftover bytes.
        std::vector<char> out(4096, '\0');
        code_ =
            lib_->AnalysisRealUrlFromFlvcd2(type, page, out.data(), 4096, 5, definition, extra1);
        const std::string answer(out.data());
        // The JSON check is skipped for an empty answer, because a call that writes nothing leaves
        // only the zeroed buffer.
        if (!answer.empty()) {
            EXPECT_TRUE(JsonCheck::IsValid(answer)) << answer;
        }
        return answer;
    }
    PageServer server_;
    Linkprobe* lib_ = nullptr;
    int code_ = 0;
};

}  // namespace

// Only the two anchors after the marker are listed, in page order; the quoted addresses before and
// after that cell (0.mp4 and 3.mp4) are left out. For "hd" the service is asked for format=high,
// and the page address goes into kw percent-encoded: the space becomes %20, '?' becomes %3F, '&'
// becomes %26.
TEST_F(ParseService, ItemsInPageOrderWithEncodedQuery) {
    EXPECT_EQ(
        Resolve(0, "hd"),
        R"({"hd":["http://media.test/v/1.mp4","http://media.test/v/2.mp4"],"video_properties":{"datafrom":"flvcd"}})");
    EXPECT_EQ(code_, 0);
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests()[0].target,
              "/parse.php?kw=http%3A%2F%2Fsite.test%2Fa%20b.html%3Fx%3D1%26y%3D2&format=high");
}

// "nd" and "normal" both label the list "nd" and send format=normal, while "sd" and "super" both
// label it "sd" and send format=super. The four calls therefore make four requests, two of each
// format.
TEST_F(ParseService, DefinitionsLabelAndQueryAlike) {
    EXPECT_EQ(Resolve(0, "nd").rfind(R"({"nd":[)", 0), 0u);
    EXPECT_EQ(Resolve(0, "normal").rfind(R"({"nd":[)", 0), 0u);
    EXPECT_EQ(Resolve(0, "sd").rfind(R"({"sd":[)", 0), 0u);
    EXPECT_EQ(Resolve(0, "super").rfind(R"({"sd":[)", 0), 0u);
    const auto seen = server_.requests();
    ASSERT_EQ(seen.size(), 4u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NE(seen[i].target.find("&format=normal"), std::string::npos);
    for (size_t i = 2; i < 4; ++i)
        EXPECT_NE(seen[i].target.find("&format=super"), std::string::npos);
}

TEST_F(ParseService, PropertiesByProductVersion) {
    lib_->SetVxversion(1);
    EXPECT_NE(
        Resolve(388, "hd").find(
            R"("video_properties":{"vxtlistseek":"true","vxtlisttype":"letv","total_time_type":2,"datafrom":"flvcd"})"),
        std::string::npos);
    lib_->SetVxversion(2);
    EXPECT_NE(Resolve(0, "hd", "m1905").find(R"({"vxtlisttype":"m1905","datafrom":"flvcd"})"),
              std::string::npos);
    lib_->SetVxversionCode("0.9.9.71");
    EXPECT_NE(Resolve(0, "hd").find(R"({"datafrom":"flvcd","autoplaynext":"true"})"),
              std::string::npos);
    lib_->SetVxversion(3);
    EXPECT_EQ(Resolve(0, "hd"),
              R"({"hd":["http://media.test/v/1.mp4","http://media.test/v/2.mp4"]})");
}

TEST_F(ParseService, PageWithoutItemsAnswersAnEmptyListWithMinusOne) {
    // No content type is given here. The marker bytes are present but no anchor follows, so the
    // list is empty and the call returns -1.
    server_.Serve("/parse.php", "<td><br>\xCF\xC2 nothing</td>");
    EXPECT_EQ(Resolve(0, "hd"), R"({"hd":[],"video_properties":{"datafrom":"flvcd"}})");
    EXPECT_EQ(code_, -1);
}

// An empty page address returns -6. An empty parse page returns 0 but writes nothing, not even a
// terminator, so the buffer keeps its 'k' fill.
TEST_F(ParseService, EmptyAddressAndFailedFetch) {
    std::vector<char> out(64, 'k');
    EXPECT_EQ(lib_->AnalysisRealUrlFromFlvcd(0, "", out.data(), 64, 0, "hd"), -6);
    server_.Serve("/parse.php", "");
    EXPECT_EQ(lib_->AnalysisRealUrlFromFlvcd(0, "http://x.test/", out.data(), 64, 0, "hd"), 0);
    EXPECT_EQ(out[0], 'k') << "an empty parse page leaves out untouched";
}

// The settings file is rewritten between two calls to name a second server. The second call goes
// only to that server, each server sees exactly one request, and both answers are the same.
TEST_F(ParseService, EditedSettingsFileTakesEffectOnTheNextCall) {
    const std::string answer = Resolve(0, "hd");
    PageServer moved;
    moved.Serve("/parse.php", kParsePage, "text/html; charset=gbk");
    UseLoopbackSettings(moved);  // the same file, now naming another server
    EXPECT_EQ(Resolve(0, "hd"), answer);
    EXPECT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(moved.requests().size(), 1u);
}
