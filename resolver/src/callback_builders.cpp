/*
 * Builds the answers of commands that make further site requests. GetResultForSohu only reports
 * which definitions a page offers, answering "callback":1 with empty lists. SohuDefinitionAnswer
 * is the later second call: it reads script results 1 and 3 left by the first call and fetches the
 * chosen definition's playlist when its id differs from result 1. It then turns one reply per clip
 * into one item. The live builders make a single item.
 */
#include "callback_builders.h"

#include <vector>

#include "answer_text.h"
#include "page_fetch.h"
#include "pattern_commands.h"
#include "resolver_state.h"
#include "settings.h"
#include "text_ops.h"

namespace linkprobe {
namespace {

// Groups 1 to 3 hold the values after norVid, highVid and superVid, each up to the next comma; a
// value of "0" marks that definition as absent.
const std::string kDefinitionPattern = R"("norVid":(.+?),"highVid":(.+?),"superVid":(.+?),)";

// Field 0 and field 3 of a reply split at "|".
void ReplyFields(std::string_view reply, std::string* first, std::string* fourth) {
    const std::vector<std::string> fields = SplitStr(reply, "|");
    *first = fields.size() > 0 ? fields[0] : std::string();
    *fourth = fields.size() > 3 ? fields[3] : std::string();
}

std::string At(const std::vector<std::string>& items, size_t i) {
    return i < items.size() ? items[i] : std::string();
}

}  // namespace

std::string GetResultForSohu(std::string_view document) {
    std::vector<std::string> groups;
    if (!RegexSearch(document, kDefinitionPattern, &groups))
        return "{}";
    std::string answer = "{\"callback\":1,";
    // Example: "norVid":11,"highVid":0,"superVid":12, gives {"callback":1,"nd":[],"sd":[]}; with
    // only superVid at 0, the hd entry keeps its comma until the repair.
    if (groups[1] != "0")
        answer.append("\"nd\":[],");
    if (groups[2] != "0")
        answer.append("\"hd\":[],");
    if (groups[3] != "0")
        answer.append("\"sd\":[]");
    answer.append("}");
    return answer;
}

std::string SohuDefinitionAnswer(std::string_view definition) {
    const ScriptTable& table = State().script;
    const std::string pageId = table.results[1];
    std::string document = table.results[3];

    std::string base = "http://" + Setting(Slot::SohuDataHost) + "/?prot=2&file=";
    const std::string allot = SubString(document, R"("allot":"%$$%","reserveIp")");
    // The page names this host; the fetch itself only speaks http and https.
    if (!allot.empty())
        base = "http://" + allot + "/?prot=2&file=";

    std::vector<std::string> groups;
    if (!RegexSearch(document, kDefinitionPattern, &groups))
        return "{}";
    std::string list;
    std::string id;
    // Takes only the requested definition, and only when the page offers it: "nd" is group 1, "hd"
    // group 2, "sd" group 3.
    if (groups[1] != "0" && definition == "nd") {
        list = "nd";
        id = groups[1];
    } else if (groups[2] != "0" && definition == "hd") {
        list = "hd";
        id = groups[2];
    } else if (groups[3] != "0" && definition == "sd") {
        list = "sd";
        id = groups[3];
    } else {
        // A definition the video lacks: nothing to ask the site for.
        return "{}";
    }
    std::string answer = "{\"" + list + "\":[";
    // When the chosen id equals result 1, the stored document is reused and no request is made.
    if (id != pageId) {
        document = RequestHttp("http://" + Setting(Slot::SohuPlaylistHost) +
                               "/vrs_flash.action?vid=" + id);
    }
    // Removes the data host prefix so each path can follow base, which may name another host taken
    // from allot.
    const std::string paths = ReplaceNoCase(SubString(document, R"("clipsURL":[%$$%],)"),
                                            "http://" + Setting(Slot::SohuDataHost), "");
    const std::vector<std::string> pathList = SplitStr(paths, ",");
    const std::vector<std::string> names = SplitStr(SubString(document, R"("su":[%$$%],)"), ",");
    // Takes at most 100 clips. The loop also stops at the first empty path, and a clip with no
    // matching name gets an empty name.
    for (size_t i = 0; i < 100 && !At(pathList, i).empty(); ++i) {
        const std::string path = ReplaceExact(At(pathList, i), "\"", "");
        const std::string name = ReplaceExact(At(names, i), "\"", "");
        std::string first;
        std::string fourth;
        ReplyFields(RequestHttp(base + path + "&new=" + name), &first, &fourth);
        AppendItem(answer, first + name + "?key=" + fourth);
    }
    answer.append("]");
    switch (State().productVersion) {
        case 1:
            answer.append(PropertiesText(R"("vxtlisttype":"sohu")", false));
            break;
        case 2:
            answer.append(Version2Properties(R"("vxtlisttype":"sohu")"));
            break;
        default:
            break;
    }
    answer.append("}");
    return answer;
}

std::string GetResultForSohuLive(std::string_view reply) {
    std::string first;
    std::string fourth;
    ReplyFields(reply, &first, &fourth);
    // Example: first field "A/" and fourth field "K" give A?key=K&ua=sh, with the last byte of the
    // first field dropped. An empty first field gives an empty item.
    std::string item = first;
    if (!first.empty())
        item = first.substr(0, first.size() - 1) + "?key=" + fourth + "&ua=sh";
    std::string answer = "{\"hd\":[";
    AppendItem(answer, item);
    answer.append("]");
    // Unlike the sohu definition answer, version 2 here never adds autoplaynext, and only version
    // 1 adds vxtlistseek "false".
    switch (State().productVersion) {
        case 1:
            answer.append(
                PropertiesText(R"("vxtlistseek":"false","vxtlisttype":"sohu_tvlive")", false));
            break;
        case 2:
            answer.append(PropertiesText(R"("vxtlisttype":"sohu_tvlive")", false));
            break;
        default:
            break;
    }
    answer.append("}");
    return answer;
}

std::string GetResultForIfengTV(std::string_view /*unused*/) {
    // Ignores the argument. The channel comes from script result 0 and is compared with three
    // configured channel ids; the first match wins.
    const std::string& channel = State().script.results[0];
    std::string descriptor;
    const Slot channels[][2] = {{Slot::LiveChannel1Id, Slot::LiveChannel1Key},
                                {Slot::LiveChannel2Id, Slot::LiveChannel2Key},
                                {Slot::LiveChannel3Id, Slot::LiveChannel3Key}};
    for (const auto& entry : channels) {
        if (channel == Setting(entry[0])) {
            descriptor = Setting(entry[1]) + Setting(Slot::PartnerCode);
            break;
        }
    }
    // The request carries the partner's code: it is never logged.
    const std::string body = RequestHttp("http://" + Setting(Slot::LivePartnerHost) +
                                         "/playlive.php?uuid=" + descriptor + "&sw");
    std::string answer = "{\"hd\":[";
    AppendItem(answer, SubString(body, R"(playurl="%$$%")"));
    answer.append("]}");
    return answer;
}

}  // namespace linkprobe
