// The product's resolve calls: when they ask the parse service instead of
// (or after) the site rules, and the settings they leave behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_under_test.h"
#include "loopback_settings.h"
#include "page_server.h"

using namespace linkprobe_test;

namespace {

// The page has one anchor after the marker, so any parse-service answer lists a single item.
const std::string kParsePage =
    "<td><br>\xCF\xC2:<a href=\"http://media.test/p/1.mp4\" target=_blank>1</a></td>";

// Serves the parse page and two m1905 pages: empty.html has no stream line, and good.html has a
// streamflv assignment for the rules to find. The library is then loaded with settings aimed at
// the loopback server.
class ProductVariants : public ::testing::Test {
protected:
    void SetUp() override {
        server_.Serve("/parse.php", kParsePage);
        server_.Serve("/m1905_domain/empty.html", "<html></html>");
        server_.Serve("/m1905_domain/good.html", "streamflv = \"/a.flv\"");
        UseLoopbackSettings(server_);
        lib_ = &LoadLinkprobe();
        ASSERT_NE(lib_->handle, nullptr);
    }
    // Counts only parse-service requests that carry a query, meaning targets that start with
    // "/parse.php?".
    size_t ParseWithQuery() const {
        size_t n = 0;
        for (const auto& r : server_.requests())
            n += r.target.rfind("/parse.php?", 0) == 0 ? 1 : 0;
        return n;
    }
    PageServer server_;
    Linkprobe* lib_ = nullptr;
    // One 4096-byte buffer is shared by every call within a test, so each answer overwrites the
    // last.
    std::vector<char> out_ = std::vector<char>(4096, '\0');
};

}  // namespace

// Request type 400 skips the site rules: good.html is never fetched and exactly one parse request
// is made. An empty address returns -3, and the request timeout reads 60 afterwards.
TEST_F(ProductVariants, PlainFormType400GoesStraightToTheParseService) {
    const std::string url = server_.url("/m1905_domain/good.html");
    EXPECT_EQ(lib_->AnalysisRealUrlForVextora(400, url.c_str(), out_.data(), 4096, "", ""), 0);
    EXPECT_EQ(server_.CountRequests("/m1905_domain/good.html"), 0u);
    EXPECT_EQ(ParseWithQuery(), 1u);
    EXPECT_EQ(lib_->AnalysisRealUrlForVextora(0, "", out_.data(), 4096, "", ""), -3);
    EXPECT_EQ(lib_->GetRequestTimeOut(), 60);
}

// good.html gives the rules an answer containing /movie/a.flv, so no parse request follows.
TEST_F(ProductVariants, GoodRuleAnswerNeedsNoParseService) {
    const std::string url = server_.url("/m1905_domain/good.html");
    EXPECT_EQ(lib_->AnalysisRealUrlForVextora2(0, url.c_str(), out_.data(), 4096, "", "", "", ""),
              0);
    EXPECT_EQ(ParseWithQuery(), 0u);
    EXPECT_NE(std::string(out_.data()).find("/movie/a.flv"), std::string::npos);
}

// empty.html leaves the rules with too short an answer, so the call falls back to the parse
// service. The setDefinition tag in the last argument picks "sd", which labels the list and sends
// format=super on the final request.
TEST_F(ProductVariants, ShortRuleAnswerFallsBackWithTheChosenDefinition) {
    const std::string url = server_.url("/m1905_domain/empty.html");
    EXPECT_EQ(lib_->AnalysisRealUrlForVextora2(0, url.c_str(), out_.data(), 4096, "", "", "",
                                               "<setDefinition>sd</setDefinition>"),
              0);
    EXPECT_EQ(std::string(out_.data()),
              R"({"sd":["http://media.test/p/1.mp4"],"video_properties":{"datafrom":"flvcd"}})");
    const auto seen = server_.requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.back().target.find("&format=super"), std::string::npos);
}

// The text "fenghuang" in the third text argument skips the site page entirely. An empty address
// still returns -3.
TEST_F(ProductVariants, PartnerMarkerSkipsTheRules) {
    const std::string url = server_.url("/m1905_domain/good.html");
    EXPECT_EQ(lib_->AnalysisRealUrlForVextora2(0, url.c_str(), out_.data(), 4096, "", "",
                                               "fenghuang", ""),
              0);
    EXPECT_EQ(server_.CountRequests("/m1905_domain/good.html"), 0u);
    EXPECT_EQ(lib_->AnalysisRealUrlForVextora2(0, "", out_.data(), 4096, "", "", "", ""), -3);
}

// The user agent given to the product call for a tudou address stays in use: a later plain
// AnalysisRealUrl2 call for another site still sends "HostAgent/9". GetUserAgent meanwhile reports
// a string starting with "Mozilla/5.0".
TEST_F(ProductVariants, TudouUserAgentStays) {
    const std::string url = server_.url("/tudou_domain/v/1.html");
    lib_->AnalysisRealUrlForVextora2(0, url.c_str(), out_.data(), 4096, "HostAgent/9", "", "", "");
    const std::string other = server_.url("/m1905_domain/good.html");
    lib_->AnalysisRealUrl2(0, other.c_str(), out_.data(), 4096, 0, "", "", "");
    const auto seen = server_.requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().userAgent, "HostAgent/9");
    EXPECT_EQ(std::string(lib_->GetUserAgent()).rfind("Mozilla/5.0", 0), 0u);
}

// AnalysisParam on a plain media address returns it as the only hd item. It also leaves product
// version 1 set for later calls, so the type-388 parse call carries the letv list type and the
// seek type for 85 becomes 2.
TEST_F(ProductVariants, ParamSetsProductVersionOneForLaterCalls) {
    EXPECT_EQ(lib_->AnalysisParam(0, "http://elsewhere.test/v.mp4", out_.data(), 4096, 0, ""), 0);
    EXPECT_STREQ(out_.data(), R"({"hd":["http://elsewhere.test/v.mp4"]})");
    const std::string url = server_.url("/m1905_domain/good.html");
    // With product version 1 the parse service answers by request type.
    lib_->AnalysisRealUrlFromFlvcd(388, url.c_str(), out_.data(), 4096, 0, "hd");
    EXPECT_NE(std::string(out_.data()).find("\"vxtlisttype\":\"letv\""), std::string::npos);
    EXPECT_EQ(lib_->GetDemuxOpenSeekType(85, "x"), 2);
}
