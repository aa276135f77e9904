/*
 * Picks the command script that resolves one input address. Each rule is a list of script lines in
 * which <%keyN%> reads line N's result, URL the address and DS the list separator; hosts are
 * spliced in from the settings at choice time. ChooseSiteRule tests the address against host slots
 * in a fixed order and takes the first match, optionally rewriting leading lines so the id comes
 * from the request. ChooseParamRule does the same for shorter parameter scripts. Some choices also
 * write shared state that the run uses, and AnalyseMain and AnalyseParam pass their chooser to
 * RunRuleCall.
 */
#include "site_rules.h"

#include <string>
#include <vector>

#include "analysers.h"
#include "resolver_state.h"
#include "settings.h"
#include "text_ops.h"

namespace linkprobe {
namespace {

using Lines = std::vector<std::string>;

// Where a rule takes the video id from the host instead of the page.
enum class IdOverride { None, FirstTwoLines, FirstLine };

std::string Host(Slot slot) {
    return Setting(slot);
}

// A slot test on the address; an unset slot matches nothing.
bool Has(const std::string& address, Slot slot, std::string_view tail = {}) {
    // The tail is appended before the search: with a slot value "a.example" and tail "/playlist",
    // the address must contain "a.example/playlist".
    const std::string& value = Setting(slot);
    return !value.empty() && Contains(address, value + std::string(tail));
}

// The list items arrive JSON-escaped ("http:\/\/..."): unescape the slashes
// only, so the list separator (a backslash and n) survives.
const char* const kUnescapeSlashes = "\\/,/";

// The path tests run in this order, so an address holding several of these paths takes the first.
// LetvTudouHost addresses reach here from ChooseSiteRule even in the TV-area category.
Lines TudouRule(const std::string& address) {
    const std::string play = Host(Slot::TudouPlayHost);
    if (Has(address, Slot::TudouDomain, "/playlist")) {
        return {"SubString(URL,i%$$%.html)", "Format(http://" + play + "/v?it=%0%,<%key0%>)",
                "RequestHttp(<%key1%>)", "MultiSubstring(<%key2%>,/f,&*http:&*%$$%</)",
                "GetResultForTudou(<%key3%>)"};
    }
    if (Has(address, Slot::TudouDomain, "/programs")) {
        return {"RequestHttp(URL)",
                "SubString(<%key0%>,iid = %$$%!)",
                "Format(http://" + play + "/v?vn=02&st=1%2C2&it=%0%,<%key1%>)",
                "RequestHttp(<%key2%>)",
                "MultiSubstring(<%key3%>,/f,&*http:&*%$$%</)",
                "GetResultForTudou(<%key4%>)"};
    }
    if (Has(address, Slot::TudouDomain, "/albumplay")) {
        return {"RequestHttp(URL)", "GetAPIUrlForTudou(<%key0%>)", "RequestHttp(<%key1%>)",
                "MultiSubstring(<%key2%>,\">,&*http:&*%$$%</)", "GetResultForTudou(<%key3%>)"};
    }
    // Tested only after the three domain paths, so it serves the LetvTudouHost addresses that none
    // of those paths matched.
    if (Has(address, Slot::LetvTudouHost)) {
        return {"RequestHttp(URL)",
                "SubString(<%key0%>,!partnerIds = {%$$%})",
                "MultiSubstring(<%key1%>,:,:%$$%)",
                "Replace(<%key2%>,DS,)",
                "Format(http://" + Host(Slot::LetvWebHost) + "/v_xml/%0%.xml,<%key3%>)",
                "RequestHttp(<%key4%>)",
                "MultiSubstring(<%key5%>,!\"url\",!\"url\":\"%$$%\"}])",
                std::string("Replace(<%key6%>,") + kUnescapeSlashes + ")",
                "RequestHttp(<%key7%>)",
                "MultiSubstring(<%key8%>,http,&*http:&*%$$%\")",
                std::string("Replace(<%key9%>,") + kUnescapeSlashes + ")",
                "GetResultForTudou(<%key10%>)"};
    }
    // The default for addresses on the domain that carry none of the three paths.
    return {"RequestHttp(URL)",
            "Replace(<%key0%>,\n,)",
            "SubString(<%key1%>,iid:%$$%)",
            "Format(http://" + play + "/v.action?vn=02&st=1%2C2%2C3&hd=2&it=%0%,<%key2%>)",
            "RequestHttp(<%key3%>)",
            "MultiSubstring(<%key4%>,\">,&*http:&*%$$%</)",
            "GetResultForTudou(<%key5%>)"};
}

Lines YoukuRule() {
    // clientId "400" gets a three-line script that reads an id from the page. Every other client
    // builds the play-list URL from the address.
    if (State().clientId == "400") {
        return {"RequestHttp(URL)", "SubString(<%key0%>,videoId2= '%$$%';)",
                "GetResultForYoukuM3U8(<%key1%>)"};
    }
    return {
        "SubString(URL,/id_%$$%.html)",
        "Format(http://" + Host(Slot::YoukuPlayHost) + "/player/getPlayList/VideoIDS/%0%,<%key0%>)",
        "RequestHttp(<%key1%>)",
        "SubString(<%key2%>,\"seed\":%$$%!)",
        "GetFiledForYouku(<%key2%>,flv@mp4@hd2@flvhd)",
        "GenFileidForYouku(<%key4%>,<%key3%>)",
        "GetKeysForYouku(<%key2%>,flv@mp4@hd2@flvhd)",
        "GenRealUrlForYouku(http://" + Host(Slot::YoukuFileHost) +
            "/player/getFlvPath/sid/00_00/st/flv/fileid/%0%?K=%1%,<%key5%>,<%key6%>)",
        "GetResultForYouku(<%key7%>)"};
}

Lines RedirectRule() {
    std::string& address = State().inputAddress;
    if (const size_t at = address.find("*&&*"); at != std::string::npos) {
        address =
            "http://" + Host(Slot::RedirectHost) + "/return.asp?info=" + address.substr(at + 4);
    }
    return {"RequestHttp(URL)", "SubString(<%key0%>,<url>%$$%</url>)",
            "GetResultForNetkuu(<%key1%>)"};
}

Lines QiyiRule() {
    return {"RequestHttp(URL)",
            "SubStringMulPattern(<%key0%>,videoId\":\"%$$%\"~\"albumId\"@videoId : "
            "\"%$$%\"@data-player-videoid=\"%$$%\")",
            "Replace(<%key1%>,\",)",
            "Replace(http://" + Host(Slot::QiyiCacheHost) + "/m/%0%/,%0%,<%key2%>)",
            "RequestHttp(<%key3%>)",
            "SubString(<%key4%>,mp4Url\":\"%$$%\",\"endTime\")",
            "RequestHttp(<%key5%>)",
            "SubString(<%key6%>,\"l\":\"%$$%\",\"t\")",
            "GetResultForQiyi(<%key7%>)"};
}

Lines SohuRule() {
    return {"RequestHttp(URL)", "SubString(<%key0%>,var vid=\"%$$%\")",
            "Format(http://" + Host(Slot::SohuPlaylistHost) + "/vrs_flash.action?vid=%0%,<%key1%>)",
            "RequestHttp(<%key2%>)", "GetResultForSohu(<%key3%>)"};
}

Lines TencentRule(const std::string& address) {
    return {
        "RequestHttp(URL)",
        Contains(address, "vid=") ? "SubString(URL,vid=%$$%)" : "SubString(<%key0%>,vid:\"%$$%\")",
        "GetResultForTencent(<%key1%>)"};
}

Lines SinaRule() {
    return {"RequestHttp(URL)",
            "Replace(<%key0%>,ipad_vid,))",
            "SubStringMulPattern(<%key1%>, vid :'%$$%|@vid:'%$$%|)",
            "Format(http://" + Host(Slot::SinaPlaylistHost) + "/v_play.php?vid=%0%,<%key2%>)",
            "RequestHttp(<%key3%>)",
            "MultiSubstring(<%key4%>, ,&*http://&*%$$%]])",
            "ResetOrder(<%key5%>)",
            "GetResultForSina(<%key6%>)"};
}

Lines NeteaseRule(int type) {
    return {"SubString(URL,/%$$%/%$$%{^/[^/]*.html^})",
            "RequestHttp(URL)",
            "SubString(<%key1%>,topicid=\"%$$%\")",
            "SubString(<%key1%>,vid=\"%$$%\")",
            "Format(http://" + Host(Slot::NeteaseLiveHost) +
                "/video/%0%/%1%_%2%.xml,<%key0%>!<%key2%>!<%key3%>)",
            "RequestHttp(<%key4%>)",
            "SubString(<%key5%>,<flv>%$$%</flv>)",
            type == 378 ? "GetResultFor163comLesson(<%key6%>)" : "GetResultFor163com(<%key6%>)"};
}

Lines FunshionRule() {
    // Sets the shared referer at choice time. It stays set even when an id override replaces the
    // leading lines.
    State().referer =
        "http://" + Host(Slot::FunshionStaticHost) + "/main/20120609/swf/wwwAppPlayer.swf";
    return {"RequestHttp(URL)",
            "SubString(<%key0%>,\"mp4\":%$$%~\"fileformat\":\"mp4\")",
            "SubString(<%key1%>,hashid\":\"%$$%\")",
            "Format(http://" + Host(Slot::FunshionQueryHost) + "/query/v1/mp4/%0%.json,<%key2%>)",
            "RequestHttp(<%key3%>)",
            "Replace(<%key4%>,\\,)",
            "Replace(<%key5%>,:80/,/)",
            "GetResultForFunshion(<%key6%>)"};
}

Lines VendorRule() {
    return {"SubString(URL,play_%$$%.html)",
            "Format(http://" + Host(Slot::VendorPlayHost) +
                "/get_play_url_cdn.php?sid=%0%&flash_type=1,<%key0%>)",
            "RequestHttp(<%key1%>)", "GetResultForORV(<%key2%>)"};
}

Lines Ku6Rule() {
    return {"RequestHttp(URL)",
            "SubString(<%key0%>,\"f\":\"%$$%\")",
            "Replace(<%key1%>,\\u003a,:)",
            "Replace(<%key2%>,\\u002e,.)",
            "Replace(<%key3%>,\\u002c,DS)",
            "Replace(<%key4%>,\\u002d,-)",
            "GetResultForKu6(<%key5%>)"};
}

Lines TianyiRule(const std::string& address) {
    const bool swf = Contains(address, "player.swf");
    return {
        swf ? "SubString(URL,pid=%$$%&)" : "SubString(URL," + Host(Slot::TianyiDomain) + "/%$$%/)",
        swf ? "SubString(URL,index=%$$%)" : "SubString(URL,/%$$%.swf)",
        "Format(http://" + Host(Slot::TianyiProgramHost) +
            "/program/getVideoPlayInfo?pid=%0%&indexid=%1%,<%key0%>!<%key1%>)",
        "RequestHttp(<%key2%>)",
        "SubString(<%key3%>,<url%$$%</url>)",
        "SubString(<%key4%>,[CDATA[%$$%]])",
        "GetResultForTianyi(<%key5%>)"};
}

Lines VemkRule(const std::string& address) {
    if (Has(address, Slot::VemkOpenClassHost)) {
        return {"RequestHttp(URL)",
                "SubString(<%key0%>,videoCenterId: '%$$%')",
                "Format(http://" + Host(Slot::VemkVideoInfoHost) +
                    "/api/getHttpVideoInfo.do?pid=%0%,<%key1%>)",
                "RequestHttp(<%key2%>)",
                "MultiSubstring(<%key3%>,http,&*http:&*%$$%\")",
                "ResetOrder(<%key4%>)",
                "GetResultForVEMK3(<%key5%>)"};
    }
    return {"RequestHttp(URL)",
            "SubString(<%key0%>,videoCenterId\"%$$%\"))",
            "SubString(<%key1%>,\"%$$%\")",
            "Format(http://" + Host(Slot::VemkPlayerHost) +
                "/index.php?pid=%0%&tz=-8&from=qelm,<%key2%>)",
            "RequestHttp(<%key3%>)",
            "GetResultForVEMK2(<%key4%>)"};
}

Lines LetvRule() {
    return {"RequestHttp(URL)",
            "SubString(<%key0%>,vid:%$$%//)",
            "Format(http://" + Host(Slot::LetvWebHost) + "/v_xml/%0%.xml,<%key1%>)",
            "RequestHttp(<%key2%>)",
            "SubString(<%key3%>,<mmsJson>%$$%</mmsJson>)",
            "MultiSubstring(<%key4%>,!\"url\",!\"url\":\"%$$%\"}])",
            std::string("Replace(<%key5%>,") + kUnescapeSlashes + ")",
            "RequestHttp(<%key6%>)",
            "MultiSubstring(<%key7%>,http,&*http:&*%$$%\")",
            std::string("Replace(<%key8%>,") + kUnescapeSlashes + ")",
            "GetResultForLetv(<%key9%>)"};
}

Lines SohuLiveRule() {
    return {"SubString(URL,tvId=%$$%)",
            "Format(http://" + Host(Slot::SohuLiveHost) +
                "/live/player_json.jhtml?encoding=utf-8&lid=%0%&ver=21&type=1&g=8,<%key0%>)",
            "RequestHttp(<%key1%>)",
            "SubString(<%key2%>,\"clipsURL\":[\"%$$%\"]~\"clipsDuration\")",
            "SubString(<%key2%>,\"cid\":%$$%~\"clipsURL\")",
            "Format(http://%0%,<%key3%>)",
            "SubString(<%key5%>,sig=%$$%)",
            "Format(http://" + Host(Slot::SohuBalancerHost) +
                "/live?cid=%0%&sig=%1%&prot=2&hasquick=0,<%key4%>!<%key6%>)",
            "RequestHttp(<%key7%>)",
            "GetResultForSohuLive(<%key8%>)"};
}

void ApplyIdOverride(Lines& lines, IdOverride kind, const std::string& extra2) {
    const std::string idLine = "SubString(" + extra2 + ",<paramVid>%$$%</paramVid>)";
    if (kind == IdOverride::FirstTwoLines) {
        lines[0] = "Format(URL,)";
        lines[1] = "Format(URL,)";
        lines[2] = idLine;
    } else if (kind == IdOverride::FirstLine) {
        lines[0] = "Format(URL,)";
        lines[1] = idLine;
    }
}

}  // namespace

RuleChoice ChooseSiteRule(const RuleRequest& request) {
    // A copy taken before any rule rewrites the shared address.
    const std::string address = State().inputAddress;
    // Needs both extras and "<paramVid>" in extra2, and changes only rules whose kind is set
    // below.
    const bool idOverride = !request.extra1.empty() && !request.extra2.empty() &&
                            Contains(request.extra2, "<paramVid>");
    // The TV-area category blocks the first group of rules. LetvTudouHost and every test from the
    // live hosts on still apply to it.
    const bool tvArea = Contains(request.category, "TvAreaChannel");

    Lines lines;
    IdOverride kind = IdOverride::None;
    // The first match wins, so the order of these tests decides overlaps: an address holding both
    // LetvTudouHost and LetvDomain gets TudouRule.
    if ((!tvArea && Has(address, Slot::TudouDomain)) || Has(address, Slot::LetvTudouHost)) {
        lines = TudouRule(address);
    } else if (!tvArea && Has(address, Slot::YoukuDomain)) {
        lines = YoukuRule();
    } else if (!tvArea && request.type == 1) {
        lines = RedirectRule();
    } else if (!tvArea && Has(address, Slot::QiyiDomain)) {
        lines = QiyiRule();
        kind = IdOverride::FirstTwoLines;
    } else if (!tvArea && Has(address, Slot::SohuDomain)) {
        lines = SohuRule();
        kind = IdOverride::FirstLine;
    } else if (!tvArea && Has(address, Slot::TencentDomain)) {
        lines = TencentRule(address);
        kind = IdOverride::FirstLine;
    } else if (!tvArea && Has(address, Slot::SinaDomain)) {
        lines = SinaRule();
        kind = IdOverride::FirstTwoLines;
    } else if (!tvArea &&
               (Has(address, Slot::NeteaseDomain) || Has(address, Slot::LetvNeteaseHost))) {
        lines = NeteaseRule(request.type);
    } else if (!tvArea && Has(address, Slot::M1905Domain)) {
        lines = {"RequestHttp(URL)", "SubString(<%key0%>,streamflv = \"%$$%\")",
                 "GetResultForM1905(<%key1%>)"};
    } else if (!tvArea && Has(address, Slot::FunshionDomain)) {
        lines = FunshionRule();
        kind = IdOverride::FirstTwoLines;
    } else if (!tvArea && Has(address, Slot::VendorDomain)) {
        lines = VendorRule();
    } else if (!tvArea && Has(address, Slot::YinyuetaiDomain)) {
        // Written to shared state at choice time, before the script runs.
        State().encodingHeader = "utf-8";
        lines = {"RequestHttp(URL)", "SubString(<%key0%>,Html5Video('%$$%');)",
                 "GetResultForYinyuetai(<%key1%>)"};
    } else if (!tvArea && Has(address, Slot::Ku6Domain)) {
        lines = Ku6Rule();
    } else if (Has(address, Slot::IfengMobileHost, "/live")) {
        lines = {"GetResultForIfengTV2(URL)"};
    } else if (Has(address, Slot::IfengDomain, "/live")) {
        State().referer =
            "http://" + Host(Slot::IfengVideoHost) + "/include/ifengLivePlayer_v1.40.3.swf";
        lines = {"SubString(URL,#%$$%)",
                 "GetResultForIfengTV(http://" + Host(Slot::LivePartnerHost) + "/playlive.php)"};
    } else if (Has(address, Slot::TianyiDomain)) {
        lines = TianyiRule(address);
    } else if (Has(address, Slot::VemkDomain)) {
        lines = VemkRule(address);
        kind = IdOverride::FirstLine;
    } else if (Has(address, Slot::LetvDomain)) {
        lines = LetvRule();
        kind = IdOverride::FirstLine;
    } else if (Has(address, Slot::SohuLiveHost)) {
        lines = SohuLiveRule();
    } else if (State().productVersion == 1 && request.type == 14) {
        lines = {"GetResultForVEMK1()"};
    } else {
        // No rule: no lines and the second member true. The id override is not applied.
        return RuleChoice{{}, true};
    }
    if (idOverride)
        ApplyIdOverride(lines, kind, request.extra2);
    return RuleChoice{std::move(lines), false};
}

RuleChoice ChooseParamRule(const RuleRequest& request) {
    const std::string& address = State().inputAddress;
    auto fourLines = [](std::string first, std::string second) {
        return Lines{"RequestHttp(URL)", std::move(first), std::move(second),
                     "GetResultForParam(<%key2%>)"};
    };
    Lines lines;
    // Unlike ChooseSiteRule, the TV-area category here rules out every site.
    if (Contains(request.category, "TvAreaChannel")) {
        return RuleChoice{{}, true};
    } else if (Has(address, Slot::SohuDomain)) {
        lines = fourLines("SubString(<%key0%>,var vid=\"%$$%var ad_flvurl_f)",
                          "Replace(<%key1%>,\";,)");
    } else if (Has(address, Slot::YoukuDomain)) {
        lines = fourLines("SubString(<%key0%>,THX.mode=%$$%var version)",
                          "SubString(<%key1%>,videoId2= '%$$%')");
    } else if (Has(address, Slot::SinaDomain)) {
        lines =
            fourLines("SubString(<%key0%>,mInfo:%$$%ipad_vid:)", "SubString(<%key1%>,vid:'%$$%')");
    } else if (Has(address, Slot::TudouDomain, "/playlist")) {
        lines = {"SubString(URL,i%$$%.html)", "GetResultForParam(<%key0%>)"};
    } else if (Has(address, Slot::TudouDomain)) {
        lines =
            fourLines("SubString(<%key0%>,listData=%$$%~cdnType:)", "SubString(<%key1%>,iid:%$$%)");
    } else if (Has(address, Slot::TencentDomain)) {
        lines = fourLines("SubString(<%key0%>,VIDEO_INFO=%$$%pianwei:)",
                          "SubString(<%key1%>,vid:\"%$$%\"~)");
    } else if (Has(address, Slot::QiyiDomain)) {
        lines = fourLines("SubString(<%key0%>,var info=%$$%~\"albumId)",
                          "SubString(<%key1%>,videoId\":\"%$$%\")");
    } else if (Has(address, Slot::LetvDomain)) {
        lines = fourLines("SubString(<%key0%>,INFO__=%$$%mmsid:)", "SubString(<%key1%>,vid:%$$%~)");
    } else if (Has(address, Slot::FunshionDomain) || Has(address, Slot::M1905Domain)) {
        lines = fourLines("SubString(<%key0%>,\"mp4\":%$$%~\"fileformat\":\"mp4\")",
                          "SubString(<%key1%>,hashid\":\"%$$%\")");
    } else if (Has(address, Slot::VemkDomain)) {
        // Three lines, so GetResultForParam reads key1 here.
        lines = {"RequestHttp(URL)",
                 "SubString(<%key0%>,loading_video()%$$%setTimeout(loading_video)",
                 "GetResultForParam(<%key1%>)"};
    } else {
        return RuleChoice{{}, true};
    }
    return RuleChoice{std::move(lines), false};
}

int AnalyseMain(const RuleRequest& request, CallOutput output, int timeoutSec) {
    // RunRuleCall gets the chooser and the call's timeout; the param variant also passes its own
    // error prefix.
    return RunRuleCall(request, output, FrameOptions{timeoutSec}, ChooseSiteRule);
}

int AnalyseParam(const RuleRequest& request, CallOutput output, int timeoutSec) {
    return RunRuleCall(request, output, FrameOptions{timeoutSec, "AnalysisParam ERROR: "},
                       ChooseParamRule);
}

}  // namespace linkprobe
