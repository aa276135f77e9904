// Answers of the list builders, after the frame's repair: golden texts, each
// also checked as well-formed JSON.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "answer_text.h"
#include "engine_run.h"
#include "fresh_engine.h"
#include "json_check.h"
#include "list_builders.h"
#include "loopback_settings.h"
#include "page_server.h"
#include "resolver_state.h"

using namespace linkprobe;
using linkprobe_test::JsonCheck;
using linkprobe_test::List;
using linkprobe_test::PageServer;

namespace {

// Repairs the built text and checks it is well-formed JSON with a non-fatal expectation, so a
// malformed answer is reported and its repaired text is still returned for the golden comparison.
std::string Answer(const std::string& built) {
    const std::string repaired = RepairAnswer(built);
    EXPECT_TRUE(JsonCheck::IsValid(repaired)) << repaired;
    return repaired;
}

// One builder case: `v2` is the expected answer under product version 2, and `v1` the one under
// version 1; a null `v1` means the version-2 text is expected in both versions.
struct Golden {
    const char* name;
    std::function<std::string()> build;
    const char* v2;  // product version 2, initial version code
    const char* v1;  // product version 1 (nullptr: the builder does not read it)
};

}  // namespace

class ListBuilders : public linkprobe_test::FreshEngine {};

TEST_F(ListBuilders, GoldenAnswersForBothProductVersions) {
    PageServer server;
    // The m1905 and youku builders take their hosts from the settings, which point at this
    // loopback server, so their expected texts are assembled from server.host().
    linkprobe_test::UseLoopbackSettings(server);
    const std::string h = server.host();
    const std::string m1905 = "http://" + h + "/m1905_file_host/movie";
    const std::string youku = "http://" + h + "/youku_play_host/player/getRealM3U8/vid/";
    const Golden cases[] = {
        {"Qiyi", [] { return GetResultForQiyi("http://a/1.mp4"); },
         R"({"hd":["http://a/1.mp4"],"video_properties":{"vxtlisttype":"qiyi"}})", nullptr},
        {"Netkuu", [] { return GetResultForNetkuu("A"); },
         R"({"hd":["A"],"video_properties":{"show_url":"false"}})", nullptr},
        {"URL", [] { return GetResultForURL("A"); },
         R"({"hd":["A"],"video_properties":{"show_url":"false"}})", nullptr},
        {"Tianyi", [] { return GetResultForTianyi("A"); },
         R"({"hd":["A"],"video_properties":{"vxtlisttype":"tianyi"}})",
         R"({"hd":["A"],"video_properties":{"vxtlistseek":"true","vxtlisttype":"tianyi"}})"},
        {"Tudou",
         [] {
             // The item carrying "&brt=3" is the only one kept, so {"a","b&brt=3","c"} answers
             // with just "b&brt=3"; without any such item the TudouLast case keeps the last item,
             // "c".
             return GetResultForTudou(List({"a", "b&brt=3", "c"}));
         },
         R"({"hd":["b&brt=3"],"video_properties":{"vxtlisttype":"tudou"}})",
         R"({"hd":["b&brt=3"],"video_properties":{"vxtlistkeep":"false","vxtlisttype":"tudou"}})"},
        {"TudouLast",
         [] {
             return GetResultForTudou(List({"a", "b", "c"}));
         },
         R"({"hd":["c"],"video_properties":{"vxtlisttype":"tudou"}})",
         R"({"hd":["c"],"video_properties":{"vxtlistkeep":"false","vxtlisttype":"tudou"}})"},
        {"Letv", [] { return GetResultForLetv(List({"x"})); },
         R"({"hd":["x"],"video_properties":{"vxtlisttype":"letv","total_time_type":2}})",
         R"({"hd":["x"],"video_properties":{"vxtlistseek":"true","vxtlisttype":"letv","total_time_type":2}})"},
        {"Sina",
         [] {
             // Sina keeps every item in list order.
             return GetResultForSina(List({"s1", "s2"}));
         },
         R"({"hd":["s1","s2"],"video_properties":{"vxtlisttype":"sina"}})", nullptr},
        {"163com", [] { return GetResultFor163com("n"); },
         R"({"hd":["n"],"video_properties":{"vxtlisttype":"netease","total_time_type":2}})",
         R"({"hd":["n"],"video_properties":{"vxtlistseek":"true","vxtlisttype":"netease","total_time_type":2}})"},
        {"163comLesson", [] { return GetResultFor163comLesson("n"); },
         R"({"hd":["n"],"video_properties":{"vxtlisttype":"netease_lesson"}})",
         R"({"hd":["n"],"video_properties":{"vxtlistseek":"false","vxtlisttype":"netease_lesson"}})"},
        {"Funshion", [] { return GetResultForFunshion(R"(x"http://f/1.mp4","http://f/2.mp4")"); },
         R"({"hd":["http://f/1.mp4"],"video_properties":{"vxtlisttype":"funshion"}})",
         R"({"hd":["http://f/1.mp4"],"video_properties":{"vxtlistseek":"true","vxtlisttype":"funshion"}})"},
        {"FunshionEmpty", [] { return GetResultForFunshion("none"); },
         R"({"hd":[],"video_properties":{"vxtlisttype":"funshion"}})",
         R"({"hd":[],"video_properties":{"vxtlistseek":"true","vxtlisttype":"funshion"}})"},
        {"ORV", [] { return GetResultForORV("orv://a.qzx?x.qzx"); },
         R"({"hd":["orv://a.qzx"],"video_properties":{"vxtlisttype":"orv"}})", nullptr},
        {"Yinyuetai", [] { return GetResultForYinyuetai("http://y/1.mp4', 'next"); },
         R"({"hd":["http://y/1.mp4"],"video_properties":{"vxtlisttype":"yinyuetai"}})",
         R"({"hd":["http://y/1.mp4"],"video_properties":{"vxtlistseek":"false","vxtlisttype":"yinyuetai"}})"},
        {"Ku6",
         [] {
             // Ku6 also keeps every item in order; it is the builder used below to show what an
             // over-long list does.
             return GetResultForKu6(List({"k1", "k2"}));
         },
         R"({"hd":["k1","k2"],"video_properties":{"vxtlisttype":"ku6"}})",
         R"({"hd":["k1","k2"],"video_properties":{"vxtlistseek":"false","vxtlisttype":"ku6"}})"},
        {"IfengTV2", [] { return GetResultForIfengTV2("http://i/live"); },
         R"({"hd":["http://i/live"],"video_properties":{"show_url":"false","ffmpeg_open":"true"}})",
         nullptr},
        {"VEMK3",
         [] {
             // Only the ".mp4" items survive: {"a.mp4","b.flv","c.mp4"} gives ["a.mp4","c.mp4"].
             return GetResultForVEMK3(List({"a.mp4", "b.flv", "c.mp4"}));
         },
         R"({"hd":["a.mp4","c.mp4"],"video_properties":{"vxtlisttype":"vemk_opencla","show_url":"false"}})",
         R"({"hd":["a.mp4","c.mp4"],"video_properties":{"vxtlistseek":"true","vxtlisttype":"vemk_opencla","show_url":"false"}})"},
        {"Param", [] { return GetResultForParam("v123 \r\n"); },
         R"({"hd":[""],"video_properties":{"videoId":"v123"}})", nullptr},
    };
    // productVersion lives in the shared state that every builder reads, so it is set before each
    // pass; version 2 runs first and version 1 second.
    for (const int version : {2, 1}) {
        State().productVersion = version;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " v" + std::to_string(version));
            // Under version 1 the `v1` text is expected when present, otherwise `v2`; under
            // version 2 it is always `v2`.
            EXPECT_EQ(Answer(c.build()), version == 1 && c.v1 ? c.v1 : c.v2);
        }
    }

    // The loop left productVersion at 1, so it is set back to 2 for the two builders that need the
    // loopback hosts.
    State().productVersion = 2;
    // Each comma-separated path is placed under the m1905 file host base with a single '/' between
    // them: "/a/b.flv" and "c/d.flv" both end up as base + "/path".
    EXPECT_EQ(Answer(GetResultForM1905("/a/b.flv,c/d.flv")),
              R"({"hd":[")" + m1905 + R"(/a/b.flv",")" + m1905 +
                  R"(/c/d.flv"],"video_properties":{"vxtlisttype":"m1905"}})");
    // A single id yields two entries: "nd" pointing at ".../type/video.m3u8" and "hd" pointing at
    // ".../type/mp4/v.m3u8".
    EXPECT_EQ(Answer(GetResultForYoukuM3U8("XMz")),
              R"({"nd":[")" + youku + R"(XMz/type/video.m3u8"],"hd":[")" + youku +
                  R"(XMz/type/mp4/v.m3u8"],"video_properties":{"vxtlisttype":"youku_m3u8"}})");
}

// With this version code, the version-2 answers gain "autoplaynext":"true" after their other
// properties, while the version-1 Sina answer stays unchanged.
TEST_F(ListBuilders, VersionCodeAddsAutoPlayNextOnlyToVersion2Texts) {
    State().versionCode = "0.9.9.71";
    EXPECT_EQ(Answer(GetResultForQiyi("A")),
              R"({"hd":["A"],"video_properties":{"vxtlisttype":"qiyi","autoplaynext":"true"}})");
    EXPECT_EQ(Answer(GetResultForURL("A")),
              R"({"hd":["A"],"video_properties":{"show_url":"false","autoplaynext":"true"}})");
    State().productVersion = 1;
    EXPECT_EQ(Answer(GetResultForSina(List({"s"}))),
              R"({"hd":["s"],"video_properties":{"vxtlisttype":"sina"}})");
    State().versionCode = "0.9.10.0";  // textually smaller
    State().productVersion = 2;
    EXPECT_EQ(Answer(GetResultForQiyi("A")),
              R"({"hd":["A"],"video_properties":{"vxtlisttype":"qiyi"}})");
}

// Under product version 3, Tianyi and Ku6 add no video_properties at all, while Qiyi keeps its
// vxtlisttype whatever the version.
TEST_F(ListBuilders, OtherProductVersionsAddNoProperties) {
    State().productVersion = 3;
    EXPECT_EQ(Answer(GetResultForTianyi("A")), R"({"hd":["A"]})");
    EXPECT_EQ(Answer(GetResultForKu6(List({"k"}))), R"({"hd":["k"]})");
    EXPECT_EQ(Answer(GetResultForQiyi("A")),
              R"({"hd":["A"],"video_properties":{"vxtlisttype":"qiyi"}})");
}

TEST_F(ListBuilders, HostilePageValuesStayInsideTheirStrings) {
    // The value carries a quote, a closing bracket, a new properties object and a trailing
    // backslash; once escaped, all of it must stay inside one JSON string.
    const std::string hostile = R"(x","evil"],"video_properties":{"a":"b\)";
    for (const std::string& answer :
         {GetResultForQiyi(hostile), GetResultForSina(List({hostile, "ok"})),
          GetResultForTianyi(hostile), GetResultForParam(hostile), GetResultForURL(hostile)}) {
        const std::string repaired = Answer(answer);
        // Looks for the fully escaped form, with each quote preceded by a backslash and the
        // trailing backslash doubled.
        EXPECT_NE(repaired.find(R"(x\",\"evil\"],\"video_properties\":{\"a\":\"b\\)"),
                  std::string::npos)
            << repaired;
    }
    // Ordinary address characters such as '/', '?', '&' and '%' pass through unescaped.
    EXPECT_EQ(JsonEscape("http://ordinary/a?b=1&c=%20"), "http://ordinary/a?b=1&c=%20");
    EXPECT_EQ(JsonEscape(std::string("a\nb\x01", 4)), "a\\u000ab\\u0001");
}

TEST_F(ListBuilders, VemkFormsAndTheInputAddress) {
    PageServer server;
    linkprobe_test::UseLoopbackSettings(server);
    const std::string h = server.host();
    // VEMK1 reads the addresses from inputAddress, split at commas; the rtmp form gets no
    // vxtlistseek, while the http form below gets "vxtlistseek":"true".
    State().inputAddress = "rtmp://s/a,rtmp://s/b";
    State().productVersion = 1;
    EXPECT_EQ(
        Answer(GetResultForVEMK1()),
        R"({"hd":["rtmp://s/a","rtmp://s/b"],"video_properties":{"vxtlisttype":"vemk","show_url":"false"}})");
    State().inputAddress = "http://s/a";
    EXPECT_EQ(
        Answer(GetResultForVEMK1()),
        R"({"hd":["http://s/a"],"video_properties":{"vxtlisttype":"vemk","vxtlistseek":"true","show_url":"false"}})");

    State().productVersion = 2;
    // Text without the expected marker gives an empty string rather than a list frame, so it is
    // compared without repair.
    EXPECT_EQ(GetResultForVEMK2("no marker"), "");
    EXPECT_EQ(
        Answer(GetResultForVEMK2(R"({"video":{"streams":[{"streamName":"a\/b.mp4"}]}})")),
        R"({"hd":["rtmp://)" + h +
            R"(/broadcaster_streaming_host/vod/a/b.mp4"],"video_properties":{"vxtlisttype":"vemk","show_url":"false"}})");
    // Each chapter's escaped url is unescaped and kept in chapter order, and the other fields are
    // ignored.
    const std::string chapters = R"({"video":{"chapters":[{"url":"http:\/\/)" + h +
                                 R"(\/broadcaster_video_host\/1.mp4","x":1},{"url":"http:\/\/)" +
                                 h + R"(\/broadcaster_video_host\/2.mp4","x":2}],"end":1}})";
    EXPECT_EQ(
        Answer(GetResultForVEMK2(chapters)),
        R"({"hd":["http://)" + h + R"(/broadcaster_video_host/1.mp4","http://)" + h +
            R"(/broadcaster_video_host/2.mp4"],"video_properties":{"vxtlisttype":"vemk","show_url":"false"}})");

    // An input address on vemk_domain makes the Param builder join both ids: videoId "11" and
    // videoCenterId "22" become "11&videoCenterId=22".
    State().inputAddress = "http://" + h + "/vemk_domain/x.html";
    EXPECT_EQ(
        Answer(GetResultForParam(
            R"(("videoId", "11");fo.addVariable("articleId") ("videoCenterId","22");fo.addVariable("channelId"))")),
        R"({"hd":[""],"video_properties":{"videoId":"11&videoCenterId=22"}})");
}

TEST_F(ListBuilders, TencentResolvesEachIdByFetch) {
    PageServer server;
    linkprobe_test::UseLoopbackSettings(server);
    // Each id is appended to this query and fetched separately from the loopback server.
    const std::string base = "/tencent_address_host/geturl?otype=xml&platform=1&format=2&vid=";
    server.Serve(base + "v1", "<x><url>http://t/1.mp4</url></x>");
    server.Serve(base + "v2", "<x>nothing</x>");
    server.Serve(base + "v3", "<x><url>http://t/3.mp4</url></x>");
    // Ids are split at '|'; the reply for v2 holds no <url>, so it is skipped and only the two
    // found addresses remain, in id order.
    EXPECT_EQ(
        Answer(GetResultForTencent("v1|v2|v3")),
        R"({"hd":["http://t/1.mp4","http://t/3.mp4"],"video_properties":{"vxtlisttype":"tencent"}})");
}

TEST_F(ListBuilders, TudouAlbumInterfaceAddress) {
    PageServer server;
    linkprobe_test::UseLoopbackSettings(server);
    const std::string api =
        "http://" + server.host() + "/tudou_play_host/v.action?vn=02&st=1%2C2%2C3&hd=2&it=";
    State().inputAddress = "http://t/albumplay/abc.html";
    // For an album address, the number after "iid: " in the item data is appended to the interface
    // address, giving "...&it=55".
    EXPECT_EQ(GetAPIUrlForTudou("itemData={iid: 55,cdn: 1,NA:0}"), api + "55");
    State().inputAddress = "http://t/albumplay/abc/item9.html";
    // For an address naming an item, the page text "iid: 77,cdn: x item9" still yields 77.
    EXPECT_EQ(GetAPIUrlForTudou("junk iid: 77,cdn: x item9 more"), api + "77");
    // Page text with no iid makes the builder throw rather than return an address.
    EXPECT_THROW(GetAPIUrlForTudou("no such item"), std::exception);
}

TEST_F(ListBuilders, TooLongListGivesAnEmptyList) {
    std::string list;
    // Each item is followed by the two characters backslash and 'n', which the builder treats as
    // the separator; 101 items is over the limit.
    for (int i = 0; i < 101; ++i)
        list += "i" + std::to_string(i) + "\\n";
    EXPECT_EQ(Answer(GetResultForKu6(list)),
              R"({"hd":[],"video_properties":{"vxtlisttype":"ku6"}})");
    // The over-long list also sets resultCode to kErrScript, besides giving the empty "hd" list.
    EXPECT_EQ(State().resultCode, kErrScript);
}
