// Which script the main resolve call chooses for an address: the order of
// the tests, the TV-area jump, the forms and the host's video id.
#include <gtest/gtest.h>

#include <string>

#include "loopback_settings.h"
#include "page_server.h"
#include "resolver_state.h"
#include "site_rules.h"

using namespace linkprobe;

namespace {

// One row of the rule table: the page address, the request type, the category and both extra texts
// passed to the chooser. It also holds the client id and product version written into the state
// first, and the expected last and first script lines.
struct Row {
    const char* url;  // "{h}" stands for the slot prefix 127.0.0.1:PORT
    int type;
    const char* category;
    const char* extra1;
    const char* extra2;
    const char* clientId;
    int productVersion;
    const char* lastLine;   // nullptr: the direct answer
    const char* firstLine;  // nullptr: not checked
};

std::string Expand(std::string text, const std::string& host) {
    for (size_t at = text.find("{h}"); at != std::string::npos; at = text.find("{h}")) {
        text.replace(at, 3, host);
    }
    return text;
}

}  // namespace

// For each row the global state is reset, then filled with the row's client id, product version
// and address before ChooseSiteRule runs, so no row inherits state from the one before. A null
// lastLine expects the direct answer; otherwise the script must be non-empty, at most 12 lines,
// and end with the expanded lastLine.
TEST(RuleChoice, Table) {
    linkprobe_test::PageServer server;
    linkprobe_test::UseLoopbackSettings(server);
    // This category switches some addresses to another rule (letv_tudou_host goes to key10) or to
    // the direct answer (tudou view, sohu).
    const char* tv = "TvAreaChannel";
    // The host's video id passed as extra2. When extra1 is also non-empty, the qiyi, tencent and
    // vemk scripts begin with Format(URL,) instead of RequestHttp(URL).
    const char* vid = "<paramVid>v7</paramVid>";
    const Row rows[] = {
        {"http://{h}/tudou_domain/playlist/i1.html", 0, "", "", "", "", 2,
         "GetResultForTudou(<%key3%>)", "SubString(URL,i%$$%.html)"},
        {"http://{h}/tudou_domain/programs/1", 0, "", "", "", "", 2, "GetResultForTudou(<%key4%>)",
         nullptr},
        {"http://{h}/tudou_domain/albumplay/1.html", 0, "", "", "", "", 2,
         "GetResultForTudou(<%key3%>)", "RequestHttp(URL)"},
        {"http://{h}/letv_tudou_host/1", 0, tv, "", "", "", 2, "GetResultForTudou(<%key10%>)",
         nullptr},
        {"http://{h}/tudou_domain/view/1", 0, "", "", "", "", 2, "GetResultForTudou(<%key5%>)",
         nullptr},
        {"http://{h}/tudou_domain/view/1", 0, tv, "", "", "", 2, nullptr, nullptr},
        {"http://{h}/tudou_domain/view/1", 14, tv, "", "", "", 1, "GetResultForVEMK1()", nullptr},
        {"http://{h}/youku_domain/id_1.html", 1, "", "", "", "400", 2,
         "GetResultForYoukuM3U8(<%key1%>)", nullptr},
        {"http://{h}/youku_domain/id_1.html", 0, "", "", "", "400 ", 2,
         "GetResultForYouku(<%key7%>)", nullptr},
        {"http://{h}/youku_domain/id_1.html", 0, "", "", "", "", 2, "GetResultForYouku(<%key7%>)",
         nullptr},
        {"http://{h}/sohu_domain/1.html", 1, "", "", "", "", 2, "GetResultForNetkuu(<%key1%>)",
         nullptr},
        {"http://{h}/qiyi_domain/1.html", 0, "", "", vid, "", 2, "GetResultForQiyi(<%key7%>)",
         "RequestHttp(URL)"},
        {"http://{h}/qiyi_domain/1.html", 0, "", "x", vid, "", 2, "GetResultForQiyi(<%key7%>)",
         "Format(URL,)"},
        {"http://{h}/sohu_domain/1.html", 0, "", "", "", "", 2, "GetResultForSohu(<%key3%>)",
         nullptr},
        {"http://{h}/sohu_domain/1.html", 0, tv, "", "", "", 2, nullptr, nullptr},
        {"http://{h}/tencent_domain/1.html", 0, "", "x", vid, "", 2,
         "GetResultForTencent(<%key1%>)", "Format(URL,)"},
        {"http://{h}/sina_domain/1.html", 0, "", "", "", "", 2, "GetResultForSina(<%key6%>)",
         nullptr},
        {"http://{h}/letv_netease_host/1/2.html", 0, "", "", "", "", 2,
         "GetResultFor163com(<%key6%>)", nullptr},
        {"http://{h}/netease_domain/1/2.html", 378, "", "", "", "", 2,
         "GetResultFor163comLesson(<%key6%>)", nullptr},
        {"http://{h}/m1905_domain/1", 0, "", "", "", "", 2, "GetResultForM1905(<%key1%>)", nullptr},
        {"http://{h}/funshion_domain/1", 0, "", "", "", "", 2, "GetResultForFunshion(<%key6%>)",
         nullptr},
        {"http://{h}/vendor_domain/play_1.html", 0, "", "", "", "", 2, "GetResultForORV(<%key2%>)",
         nullptr},
        {"http://{h}/yinyuetai_domain/1", 0, "", "", "", "", 2, "GetResultForYinyuetai(<%key1%>)",
         nullptr},
        {"http://{h}/ku6_domain/1", 0, "", "", "", "", 2, "GetResultForKu6(<%key5%>)", nullptr},
        {"http://{h}/ifeng_mobile_host/live/1", 0, tv, "", "", "", 2, "GetResultForIfengTV2(URL)",
         nullptr},
        {"http://{h}/ifeng_domain/live#1", 0, "", "", "", "", 2,
         "GetResultForIfengTV(http://{h}/live_partner_host/playlive.php)", nullptr},
        {"http://{h}/tianyi_domain/player.swf?pid=1", 0, tv, "", "", "", 2,
         "GetResultForTianyi(<%key5%>)", "SubString(URL,pid=%$$%&)"},
        {"http://{h}/vemk_domain/1", 0, "", "x", vid, "", 2, "GetResultForVEMK2(<%key4%>)",
         "Format(URL,)"},
        {"http://{h}/letv_domain/1", 0, tv, "", "", "", 2, "GetResultForLetv(<%key9%>)", nullptr},
        {"http://{h}/sohu_live_host/1?tvId=2", 0, tv, "", "", "", 2,
         "GetResultForSohuLive(<%key8%>)", nullptr},
        {"HTTP://{h}/TUDOU_DOMAIN/1", 0, "", "", "", "", 2, nullptr, nullptr},
        {"http://{h}/other/1", 14, "", "", "", "", 2, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        const std::string url = Expand(row.url, server.host());
        SCOPED_TRACE(url + " type " + std::to_string(row.type) + " " + row.category);
        ResolverState& s = State();
        // The state is a process-wide singleton, so it is cleared before the row's fields are
        // written.
        s = ResolverState{};
        s.clientId = row.clientId;
        s.productVersion = row.productVersion;
        s.inputAddress = url;
        const RuleChoice choice =
            ChooseSiteRule(RuleRequest{row.type, url, row.category, row.extra1, row.extra2});
        if (row.lastLine == nullptr) {
            EXPECT_TRUE(choice.direct);
            continue;
        }
        ASSERT_FALSE(choice.direct);
        ASSERT_FALSE(choice.lines.empty());
        // The expected last line is expanded too, because some rules put the server host into the
        // script.
        EXPECT_EQ(choice.lines.back(), Expand(row.lastLine, server.host()));
        EXPECT_LE(choice.lines.size(), 12u);
        if (row.firstLine != nullptr) {
            EXPECT_EQ(choice.lines.front(), row.firstLine);
        }
    }
}

// With extra1 set and a paramVid tag in extra2, the first two lines become Format(URL,). The third
// line extracts the id with SubString between the opening and closing tags, where %$$% marks the
// text to keep.
TEST(RuleChoice, HostVideoIdReplacesTheFirstLines) {
    linkprobe_test::PageServer server;
    linkprobe_test::UseLoopbackSettings(server);
    const std::string url = "http://" + server.host() + "/qiyi_domain/1.html";
    State().inputAddress = url;
    const RuleChoice qiyi =
        ChooseSiteRule(RuleRequest{0, url, "", "x", "<paramVid>123</paramVid>"});
    ASSERT_GE(qiyi.lines.size(), 3u);
    EXPECT_EQ(qiyi.lines[0], "Format(URL,)");
    EXPECT_EQ(qiyi.lines[1], "Format(URL,)");
    EXPECT_EQ(qiyi.lines[2], "SubString(<paramVid>123</paramVid>,<paramVid>%$$%</paramVid>)");
}

// Choosing a rule also writes to the shared state. Type 1 with "*&&*" in the address rewrites the
// input address to the redirect host's return.asp, with everything after the first "*&&*" as info.
// Funshion sets a fixed player referer, and yinyuetai sets the encoding header to utf-8.
TEST(RuleChoice, RequestOptionsAndRedirectAddress) {
    linkprobe_test::PageServer server;
    linkprobe_test::UseLoopbackSettings(server);
    const std::string h = server.host();
    State().inputAddress = "http://" + h + "/x/1*&&*a=1*&&*b";
    ChooseSiteRule(RuleRequest{1, State().inputAddress, "", "", ""});
    EXPECT_EQ(State().inputAddress, "http://" + h + "/redirect_host/return.asp?info=a=1*&&*b");

    State().inputAddress = "http://" + h + "/funshion_domain/1";
    ChooseSiteRule(RuleRequest{0, State().inputAddress, "", "", ""});
    EXPECT_EQ(State().referer,
              "http://" + h + "/funshion_static_host/main/20120609/swf/wwwAppPlayer.swf");

    State().inputAddress = "http://" + h + "/yinyuetai_domain/1";
    ChooseSiteRule(RuleRequest{0, State().inputAddress, "", "", ""});
    EXPECT_EQ(State().encodingHeader, "utf-8");
}

// ChooseParamRule gives a script of the listed length per address, or the direct answer where
// lines is 0. Tencent in the TV area and ku6 both get the direct answer.
TEST(RuleChoice, ParameterVariant) {
    linkprobe_test::PageServer server;
    linkprobe_test::UseLoopbackSettings(server);
    const std::string h = server.host();
    struct ParamRow {
        std::string url;
        const char* category;
        size_t lines;  // 0: the direct answer
    };
    const ParamRow rows[] = {
        {"http://" + h + "/tencent_domain/1", "", 4},
        {"http://" + h + "/tudou_domain/playlist/i1.html", "", 2},
        {"http://" + h + "/tudou_domain/v/1", "", 4},
        {"http://" + h + "/vemk_domain/1", "", 3},
        {"http://" + h + "/m1905_domain/1", "", 4},
        {"http://" + h + "/tencent_domain/1", "TvAreaChannel", 0},
        {"http://" + h + "/ku6_domain/1", "", 0},
    };
    for (const ParamRow& row : rows) {
        SCOPED_TRACE(row.url);
        State().inputAddress = row.url;
        const RuleChoice choice = ChooseParamRule(RuleRequest{0, row.url, row.category, "", ""});
        EXPECT_EQ(choice.direct, row.lines == 0);
        EXPECT_EQ(choice.lines.size(), row.lines);
    }
}
