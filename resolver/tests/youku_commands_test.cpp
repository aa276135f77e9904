// The youku address commands against the worked forms of their texts.
#include <gtest/gtest.h>

#include <string>

#include "answer_text.h"
#include "engine_run.h"
#include "fresh_engine.h"
#include "json_check.h"
#include "pattern_commands.h"
#include "resolver_state.h"
#include "youku_commands.h"

using namespace linkprobe;
using linkprobe_test::List;

// The fixture adds no members; each test relies on what FreshEngine sets up.
class YoukuCommands : public linkprobe_test::FreshEngine {};

// The expected text puts flv segments under "sd" and mp4 under "hd". The two characters after the
// first eight become the segment number (00, 01). With keys listed last first, k0 pairs with
// segment 00, and the lines are joined by an escaped newline.
TEST_F(YoukuCommands, AddressTextHasTheDocumentedForm) {
    // Two flv segments and one mp4 segment; keys come last segment first.
    const std::string text =
        GenRealUrlForYouku("http://f/st/flv/fileid/%0%?K=%1%", "[flv]AAAAAAAAxxBB[mp4]CCCCCCCCxxDD",
                           "[flv]" + List({"k1", "k0"}) + "[mp4]" + List({"m0"}));
    EXPECT_EQ(text,
              "{\"sd\":\"http://f/st/flv/fileid/AAAAAAAA00BB?K=k0\\n"
              "http://f/st/flv/fileid/AAAAAAAA01BB?K=k1\"\\n"
              "\"hd\":\"http://f/st/mp4/fileid/CCCCCCCC00DD?K=m0\"}");
}

// The format name of the file ids (flv) must match the format name of the keys (mp4); when they
// differ the result is an empty string.
TEST_F(YoukuCommands, NamesThatDisagreeGiveNothing) {
    EXPECT_EQ(GenRealUrlForYouku("t%0%%1%", "[flv]AAAAAAAAxxBB", "[mp4]" + List({"k"})), "");
}

// Fields come out in the rule's order; hd2 is absent from the document, so it produces no
// bracketed field at all.
TEST_F(YoukuCommands, FieldOrderFollowsTheRuleNotTheDocument) {
    const std::string document =
        R"({"streamfileids":{"mp4":"1*2*","flvhd":"3*4*","flv":"5*6*"},"segs":{})";
    // "flv" is found first inside "flvhd".
    EXPECT_EQ(GetFiledForYouku(document, "flv@mp4@hd2@flvhd"), "[flv]:[mp4]1*2*[flvhd]3*4*");
}

TEST_F(YoukuCommands, KeysPerStream) {
    const std::string document =
        R"({"segs":{"flv":[{"k":"a0"},{"k":"a1"}],"mp4":[{"k":"b0"}]},"streamsizes":{}})";
    // The keys come out reversed, with a1 before a0, which is the last-segment-first order
    // GenRealUrlForYouku consumes.
    EXPECT_EQ(GetKeysForYouku(document, "flv@mp4@hd2@flvhd"),
              "[flv]" + List({"a1", "a0"}) + "[mp4]" + List({"b0"}));
}

TEST_F(YoukuCommands, SeedAndIndexFailures) {
    // A seed that isn't a number throws. Index 69 throws, while 68 is accepted and gives an empty
    // "[flv]" field. The shuffled alphabet has 68 characters for both seeds tried.
    EXPECT_THROW(GenFileidForYouku("[flv]1*2*", "not a number"), PatternError);
    EXPECT_THROW(GenFileidForYouku("[flv]69*", "1234"), PatternError);
    EXPECT_EQ(GenFileidForYouku("[flv]68*", "1234"), "[flv]");
    EXPECT_EQ(ShuffleAlphabet("1234").size(), 68u);
    // A negative step stays inside the alphabet.
    EXPECT_EQ(ShuffleAlphabet("-99999").size(), 68u);
}

TEST_F(YoukuCommands, AnswerByProductVersion) {
    const std::string hdOnly = R"({"hd":"h1\nh2"})";
    State().productVersion = 1;
    EXPECT_EQ(
        RepairAnswer(GetResultForYouku(hdOnly)),
        R"({"hd":["h1","h2"],"video_properties":{"vxtlistseek":"true","vxtlisttype_hd":"youkuv3","total_time_type_hd":"1"}})");
    State().productVersion = 2;
    EXPECT_EQ(
        RepairAnswer(GetResultForYouku(hdOnly)),
        R"({"hd":["h1","h2"],"video_properties":{"vxtlistseek":"false","vxtlisttype_hd":"youkuv3","total_time_type_hd":"2"}})");
    State().versionCode = "0.9.9.8";
    EXPECT_EQ(
        RepairAnswer(GetResultForYouku(R"({"flvhd":"x"})")),
        R"({"sd2":["x"],"video_properties":{"vxtlistseek":"false","autoplaynext":"true","vxtlisttype_sd2":"youkuv","total_time_type_sd2":"2"}})");
    State().productVersion = 3;
    const std::string four =
        RepairAnswer(GetResultForYouku(R"({"sd":"a"\n"hd":"b"\n"hd2":"c"\n"flvhd":"d"})"));
    EXPECT_EQ(four, R"({"nd":["a"],"hd":["b"],"sd":["c"],"sd2":["d"]})");
    EXPECT_TRUE(linkprobe_test::JsonCheck::IsValid(four));
}

TEST_F(YoukuCommands, FailedFileIdsLeaveAnAnswerWithoutLists) {
    // "oops" isn't a number, so GenFileidForYouku fails and the run ends with kErrScript. The
    // output still holds video_properties with vxtlistseek "false" and no lists.
    const auto run = linkprobe_test::RunLines({"Format(1234,)", "GenFileidForYouku([flv]1*,oops)",
                                               "GenRealUrlForYouku(t%0%%1%,<%key1%>,[flv]k\\n)",
                                               "GetResultForYouku(<%key2%>)"});
    EXPECT_EQ(run.code, kErrScript);
    EXPECT_EQ(run.out, R"({"video_properties":{"vxtlistseek":"false"}})");
}
