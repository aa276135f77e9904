// The sohu two-call exchange through the exports: the first answer names
// the definitions, one item call per definition follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_check.h"
#include "library_under_test.h"
#include "loopback_settings.h"
#include "page_server.h"

using namespace linkprobe_test;

namespace {

// Builds the sohu exchange on the loopback server. The page names vid 1001, whose playlist lists
// high-definition clips a and b and gives norVid 1000; that playlist lists clips n and m. Each
// clip's allot query answers a pipe-separated line with the CDN prefix first and a key in the
// fourth field.
class SohuExchange : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string h = server_.host();
        server_.Serve("/sohu_domain/n1.shtml", "<script>var vid=\"1001\";</script>");
        server_.Serve("/sohu_playlist_host/vrs_flash.action?vid=1001",
                      Playlist(allot_.empty() ? h + "/sohu_allot" : allot_, "a", "b"));
        server_.Serve("/sohu_playlist_host/vrs_flash.action?vid=1000",
                      Playlist(h + "/sohu_allot", "n", "m"));
        for (const char* clip : {"a", "b", "n", "m"}) {
            const std::string c = clip;
            server_.Serve("/sohu_allot/?prot=2&file=/p/" + c + ".mp4&new=su_" + c,
                          "http://media.test/cdn/|x|y|KEY_" + c + "|z");
        }
        UseLoopbackSettings(server_);
        lib_ = &LoadLinkprobe();
        ASSERT_NE(lib_->handle, nullptr);
    }

    // Builds a playlist document with fixed vids (nor 1000, high 1001, super 0), two clips under
    // sohu_data_host and their matching su names. The allot query uses only each clip's path,
    // /p/NAME.mp4.
    std::string Playlist(const std::string& allot, const std::string& first,
                         const std::string& second) const {
        const std::string data = "http://" + server_.host() + "/sohu_data_host";
        return R"({"allot":")" + allot +
               R"(","reserveIp":"x","data":{"norVid":1000,"highVid":1001,"superVid":0,"clipsURL":[")" +
               data + "/p/" + first + R"(.mp4",")" + data + "/p/" + second +
               R"(.mp4"],"su":["su_)" + first + R"(","su_)" + second + R"("],"x":1}})";
    }

    // The first call of the exchange, which returns the callback answer.
    std::string First() {
        return Call([&](char* out, int size) {
            return lib_->AnalysisRealUrl2(0, Url().c_str(), out, size, 5, "", "", "");
        });
    }
    // One item call for a single definition on the same page address.
    std::string Items(const char* definition, int type = 0) {
        return Call([&](char* out, int size) {
            return lib_->AnalysisRealUrlItems2(type, Url().c_str(), out, size, 5, definition, "",
                                               "");
        });
    }
    // Runs fn on an 8192-byte zeroed buffer, keeps the return value in code_ and checks the answer
    // is valid JSON.
    template <typename Fn>
    std::string Call(Fn fn) {
        std::vector<char> out(8192, '\0');
        code_ = fn(out.data(), static_cast<int>(out.size()));
        const std::string answer(out.data());
        EXPECT_TRUE(JsonCheck::IsValid(answer)) << answer;
        return answer;
    }
    std::string Url() const { return server_.url("/sohu_domain/n1.shtml"); }

    PageServer server_;
    Linkprobe* lib_ = nullptr;
    std::string allot_;
    int code_ = 0;
};

}  // namespace

// The first answer flags a callback and names nd and hd with empty lists; sd is missing because
// superVid is 0. Items for hd reuse the playlist the first call fetched, so only the two allot
// requests follow.
TEST_F(SohuExchange, HighDefinitionUsesTheFirstCallsDocument) {
    EXPECT_EQ(First(), R"({"callback":1,"nd":[],"hd":[]})");
    const size_t fetchedBefore = server_.requests().size();
    EXPECT_EQ(
        Items("hd"),
        R"({"hd":["http://media.test/cdn/su_a?key=KEY_a","http://media.test/cdn/su_b?key=KEY_b"],"video_properties":{"vxtlisttype":"sohu"}})");
    EXPECT_EQ(code_, 0);
    EXPECT_EQ(server_.requests().size(), fetchedBefore + 2) << "only the two clips";
    // The table is gone after one item call.
    EXPECT_EQ(Items("hd"), "{}");
}

// nd needs its own playlist, so vid 1000's playlist is fetched exactly once.
TEST_F(SohuExchange, OtherDefinitionFetchesItsOwnDocument) {
    First();
    EXPECT_EQ(
        Items("nd"),
        R"({"nd":["http://media.test/cdn/su_n?key=KEY_n","http://media.test/cdn/su_m?key=KEY_m"],"video_properties":{"vxtlisttype":"sohu"}})");
    EXPECT_EQ(server_.CountRequests("/sohu_playlist_host/vrs_flash.action?vid=1000"), 1u);
}

// sd and an unknown name both answer {} without any request.
TEST_F(SohuExchange, MissingDefinitionAnswersEmptyObjectWithoutFetching) {
    First();
    const size_t fetchedBefore = server_.requests().size();
    EXPECT_EQ(Items("sd"), "{}");
    EXPECT_EQ(Items("xx"), "{}");
    EXPECT_EQ(server_.requests().size(), fetchedBefore);
}

// Without a first call, type -1 returns 0 and writes nothing, and another address returns 0 with
// an empty string. A normal item call then answers {}.
TEST_F(SohuExchange, ItemCallsWithoutAFirstCall) {
    std::vector<char> out(64, 'k');
    EXPECT_EQ(lib_->AnalysisRealUrlItems2(-1, Url().c_str(), out.data(), 64, 0, "hd", "", ""), 0);
    EXPECT_EQ(out[0], 'k');
    EXPECT_EQ(
        lib_->AnalysisRealUrlItems2(0, "http://elsewhere.test/", out.data(), 64, 0, "hd", "", ""),
        0);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(Items("hd"), "{}");
}

// The product call returns the callback answer unchanged without asking the parse service, and a
// later item call still finds the clips.
TEST_F(SohuExchange, ProductCallKeepsTheCallbackAnswer) {
    std::vector<char> out(8192, '\0');
    EXPECT_EQ(lib_->AnalysisRealUrlForVextora2(0, Url().c_str(), out.data(), 8192, "", "", "", ""),
              0);
    EXPECT_STREQ(out.data(), R"({"callback":1,"nd":[],"hd":[]})");
    EXPECT_EQ(server_.CountRequests("/parse.php"), 0u);
    EXPECT_NE(Items("hd").find("KEY_a"), std::string::npos);
}

// The playlist's allot is a file address rather than an http host. The item answer must contain
// none of that file's text and must still be valid JSON.
TEST(SohuAllot, PageNamedHostIsOnlyReachedOverHttp) {
    PageServer server;
    server.Serve("/sohu_domain/n1.shtml", "<script>var vid=\"7\";</script>");
    server.Serve(
        "/sohu_playlist_host/vrs_flash.action?vid=7",
        R"({"allot":"file:///etc/passwd#","reserveIp":"x","data":{"norVid":0,"highVid":7,"superVid":0,"clipsURL":["/p/a.mp4"],"su":["s"],"x":1}})");
    UseLoopbackSettings(server);
    auto& lib = LoadLinkprobe();
    ASSERT_NE(lib.handle, nullptr);
    std::vector<char> out(4096, '\0');
    const std::string url = server.url("/sohu_domain/n1.shtml");
    lib.AnalysisRealUrl2(0, url.c_str(), out.data(), 4096, 5, "", "", "");
    lib.AnalysisRealUrlItems2(0, url.c_str(), out.data(), 4096, 5, "hd", "", "");
    const std::string answer(out.data());
    EXPECT_EQ(answer.find("root:"), std::string::npos) << answer;
    EXPECT_TRUE(JsonCheck::IsValid(answer)) << answer;
}
