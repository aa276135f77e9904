/*
 * Builds the JSON answers that the script commands return, from lists that earlier commands
 * extracted. Most builders open an "hd" array with kHdOpen and add each item through AppendItem.
 * They close the array and append a properties text from Version2Properties or
 * VersionedProperties, or a fixed one, then close the object. A few builders do more than format:
 * the tencent builder fetches one page per id through RequestHttp. The vemk, param and tudou
 * builders read the request's own address from State().inputAddress, and host names come from
 * Setting slots. The builders share no state of their own; each call makes a fresh answer.
 */
#include "list_builders.h"

#include <vector>

#include "answer_text.h"
#include "page_fetch.h"
#include "pattern_commands.h"
#include "resolver_state.h"
#include "settings.h"
#include "text_ops.h"

namespace linkprobe {
namespace {

constexpr std::string_view kHdOpen = "{\"hd\":[";

// The properties text goes straight after the closing "]" and before the final "}", so it has to
// bring its own leading comma.
std::string SingleItem(std::string_view item, const std::string& properties) {
    std::string answer(kHdOpen);
    AppendItem(answer, item);
    answer.append("]").append(properties).append("}");
    return answer;
}

// Items keep their vector order; an empty vector still gives a well-formed "hd" array with nothing
// in it.
std::string ItemList(const std::vector<std::string>& items, const std::string& properties) {
    std::string answer(kHdOpen);
    for (const std::string& item : items)
        AppendItem(answer, item);
    answer.append("]").append(properties).append("}");
    return answer;
}

// The first item holding "brt=3", else the last item walked.
std::string ChooseBitrateItem(std::string_view list) {
    // Example: for the items a, b?brt=3 and c this picks b?brt=3; for a and b it picks b. An empty
    // list walks nothing and answers an empty string, which SingleItem still wraps as one item.
    std::string chosen;
    for (const std::string& item : SplitItems(list, kListSeparator)) {
        chosen = item;
        if (Contains(item, "brt=3"))
            break;
    }
    return chosen;
}

// No trailing slash is added, so every caller appends a path that starts with "/".
std::string Http(Slot host) {
    return "http://" + Setting(host);
}

}  // namespace

std::string GetResultForQiyi(std::string_view data) {
    return SingleItem(data, Version2Properties(R"("vxtlisttype":"qiyi")"));
}

std::string GetResultForNetkuu(std::string_view data) {
    return SingleItem(data, Version2Properties(R"("show_url":"false")"));
}

// The properties are written inline rather than through the version helpers, so "}}" closes both
// video_properties and the answer. autoplaynext is added only when AutoPlayNext() holds.
std::string GetResultForURL(std::string_view data) {
    std::string answer(kHdOpen);
    AppendItem(answer, data);
    answer.append(R"(],"video_properties":{"show_url":"false")");
    if (AutoPlayNext())
        answer.append(R"(,"autoplaynext":"true")");
    answer.append("}}");
    return answer;
}

// One id gives two lists. With id X, "nd" gets base/X/type/video.m3u8 and "hd" gets
// base/X/type/mp4/v.m3u8.
std::string GetResultForYoukuM3U8(std::string_view videoId) {
    const std::string base = Http(Slot::YoukuPlayHost) + "/player/getRealM3U8/vid/";
    const std::string id(videoId);
    std::string answer = "{\"nd\":[";
    AppendItem(answer, base + id + "/type/video.m3u8");
    answer.append("],\"hd\":[");
    AppendItem(answer, base + id + "/type/mp4/v.m3u8");
    answer.append("]").append(Version2Properties(R"("vxtlisttype":"youku_m3u8")")).append("}");
    return answer;
}

std::string GetResultForTianyi(std::string_view data) {
    std::string answer(kHdOpen);
    // The single item is written as an escaped JSON string by hand, not through AppendItem.
    answer.append("\"").append(JsonEscape(data)).append("\"]");
    answer.append(VersionedProperties(R"("vxtlistseek":"true","vxtlisttype":"tianyi")",
                                      R"("vxtlisttype":"tianyi")"));
    answer.append("}");
    return answer;
}

std::string GetResultForTudou(std::string_view list) {
    return SingleItem(ChooseBitrateItem(list),
                      VersionedProperties(R"("vxtlistkeep":"false","vxtlisttype":"tudou")",
                                          R"("vxtlisttype":"tudou")"));
}

std::string GetResultForLetv(std::string_view list) {
    return SingleItem(
        ChooseBitrateItem(list),
        VersionedProperties(R"("vxtlistseek":"true","vxtlisttype":"letv","total_time_type":2)",
                            R"("vxtlisttype":"letv","total_time_type":2)"));
}

// Makes one HTTP fetch per "|"-separated id. An id whose reply yields nothing for the <url>
// pattern is dropped rather than added as an empty item.
std::string GetResultForTencent(std::string_view ids) {
    std::vector<std::string> items;
    const std::string base =
        Http(Slot::TencentAddressHost) + "/geturl?otype=xml&platform=1&format=2&vid=";
    for (const std::string& id : SplitItems(ids, "|")) {
        std::string url = SubString(RequestHttp(base + id), "<url>%$$%</url>");
        if (!url.empty())
            items.push_back(std::move(url));
    }
    return ItemList(items, VersionedProperties(R"("vxtlistseek":"true","vxtlisttype":"tencent")",
                                               R"("vxtlisttype":"tencent")"));
}

std::string GetResultForSina(std::string_view list) {
    return ItemList(SplitItems(list, kListSeparator),
                    VersionedProperties(R"("vxtlisttype":"sina")", R"("vxtlisttype":"sina")"));
}

std::string GetResultFor163com(std::string_view data) {
    return SingleItem(
        data,
        VersionedProperties(R"("vxtlistseek":"true","vxtlisttype":"netease","total_time_type":2)",
                            R"("vxtlisttype":"netease","total_time_type":2)"));
}

std::string GetResultFor163comLesson(std::string_view data) {
    return SingleItem(data,
                      VersionedProperties(R"("vxtlistseek":"false","vxtlisttype":"netease_lesson")",
                                          R"("vxtlisttype":"netease_lesson")"));
}

std::string GetResultForM1905(std::string_view list) {
    std::vector<std::string> items;
    const std::string base = Http(Slot::M1905FileHost) + "/movie";
    for (const std::string& item : SplitItems(list, ",")) {
        items.push_back(item[0] == '/' ? base + item : base + "/" + item);
    }
    return ItemList(items, Version2Properties(R"("vxtlisttype":"m1905")"));
}

std::string GetResultForFunshion(std::string_view data) {
    const std::string list =
        ResetOrder(MultiSubstring(std::string(data), "http", "&*http:&*%$$%\""));
    std::vector<std::string> items = SplitItems(list, kListSeparator);
    // Only the first extracted address is answered, even when the page holds several.
    if (items.size() > 1)
        items.resize(1);
    return ItemList(items, VersionedProperties(R"("vxtlistseek":"true","vxtlisttype":"funshion")",
                                               R"("vxtlisttype":"funshion")"));
}

// Cuts at the first ".qzx" and puts it back, so anything after it is dropped. Example: "a.qzx?k=1"
// becomes "a.qzx", and "a" becomes "a.qzx".
std::string GetResultForORV(std::string_view data) {
    const size_t end = data.find(".qzx");
    std::string item(end == std::string_view::npos ? data : data.substr(0, end));
    item.append(".qzx");
    return SingleItem(item, Version2Properties(R"("vxtlisttype":"orv")"));
}

std::string GetResultForYinyuetai(std::string_view data) {
    // Keeps the text before the first "'," and answers the whole text when there is none.
    const size_t end = data.find("',");
    return SingleItem(end == std::string_view::npos ? data : data.substr(0, end),
                      VersionedProperties(R"("vxtlistseek":"false","vxtlisttype":"yinyuetai")",
                                          R"("vxtlisttype":"yinyuetai")"));
}

std::string GetResultForKu6(std::string_view list) {
    return ItemList(SplitItems(list, kListSeparator),
                    VersionedProperties(R"("vxtlistseek":"false","vxtlisttype":"ku6")",
                                        R"("vxtlisttype":"ku6")"));
}

std::string GetResultForIfengTV2(std::string_view data) {
    std::string answer(kHdOpen);
    AppendItem(answer, data);
    answer.append(R"(],"video_properties":{"show_url":"false","ffmpeg_open":"true"}})");
    return answer;
}

// The items are the request's own input address split on commas. For an rtmp address the seek flag
// is left out of the properties.
std::string GetResultForVEMK1() {
    const std::string& address = State().inputAddress;
    const std::string properties =
        Contains(address, "rtmp://")
            ? Version2Properties(R"("vxtlisttype":"vemk","show_url":"false")")
            : VersionedProperties(R"("vxtlisttype":"vemk","vxtlistseek":"true","show_url":"false")",
                                  R"("vxtlisttype":"vemk","show_url":"false")");
    return ItemList(SplitItems(address, ","), properties);
}

std::string GetResultForVEMK2(std::string_view document) {
    // A document without a {"video" object answers empty, as does one with neither streams nor
    // chapters.
    if (!Contains(document, "{\"video\""))
        return {};
    const std::string properties =
        VersionedProperties(R"("vxtlistseek":"true","vxtlisttype":"vemk","show_url":"false")",
                            R"("vxtlisttype":"vemk","show_url":"false")");
    if (Contains(document, "streams")) {
        // A document with both streams and chapters answers the stream alone:
        // two objects one after the other would not be one JSON answer.
        std::string item = "rtmp://" + Setting(Slot::BroadcasterStreamingHost) + "/vod/" +
                           SubString(document, "\"streamName\":\"%$$%mp4\"") + "mp4";
        // Removes backslashes, so JSON-escaped slashes such as "\/" become "/".
        return SingleItem(ReplaceNoCase(item, "\\", ""), properties);
    }
    if (Contains(document, "chapters")) {
        // Takes the clip array between ":[" and "]," and removes its backslashes before the url
        // fields are pulled out.
        const std::string clips = ReplaceNoCase(SubString(document, ":[%$$%],"), "\\", "");
        const std::string list = ResetOrder(MultiSubstring(
            clips, "\"url\":\"", "&*http://" + Setting(Slot::BroadcasterVideoHost) + "&*%$$%\","));
        return ItemList(SplitItems(list, kListSeparator), properties);
    }
    return {};
}

std::string GetResultForVEMK3(std::string_view list) {
    std::vector<std::string> items;
    // Only items that contain ".mp4" are kept; the others are dropped silently.
    for (const std::string& item : SplitItems(list, kListSeparator)) {
        if (Contains(item, ".mp4"))
            items.push_back(item);
    }
    return ItemList(items,
                    VersionedProperties(
                        R"("vxtlistseek":"true","vxtlisttype":"vemk_opencla","show_url":"false")",
                        R"("vxtlisttype":"vemk_opencla","show_url":"false")"));
}

std::string GetResultForParam(std::string_view value) {
    std::string id;
    // Outside the domain in the VemkDomain setting, the value itself, right-trimmed, is the id.
    // Inside it, the id joins videoId and videoCenterId from the page's player script.
    if (!Contains(State().inputAddress, Setting(Slot::VemkDomain))) {
        id = RightTrim(value);
    } else {
        id = SubString(value, R"("videoId", "%$$%");fo.addVariable("articleId")") +
             "&videoCenterId=" +
             SubString(value, R"("videoCenterId","%$$%");fo.addVariable("channelId")");
    }
    // The "hd" array holds one empty item; the id travels only in video_properties.
    return R"({"hd":[""],"video_properties":{"videoId":")" + JsonEscape(id) + "\"}}";
}

std::string GetAPIUrlForTudou(std::string_view page) {
    const std::string itemPath = SubString(State().inputAddress, "albumplay/%$$%.html");
    std::string window;
    // When the album path has no "/", the item data block is the window. Otherwise the window is
    // up to 100 characters before the item's name in the page. Example: a name at 250 gives
    // characters 150 to 249, and a name at 40 gives 0 to 39.
    if (itemPath.find('/') == std::string::npos) {
        window = SubString(page, "itemData={%$$%NA:");
    } else {
        const std::string item = itemPath.substr(itemPath.find('/') + 1);
        const size_t at = page.find(item);
        if (at == std::string_view::npos)
            throw PatternError("album item not in the page");
        const size_t begin = at > 100 ? at - 100 : 0;
        window = std::string(page.substr(begin, at - begin));
    }
    const std::string iid = SubString(window, "iid: %$$%~cdn:");
    // Answers an interface address, not a JSON answer; the iid found in the window ends the query.
    return Http(Slot::TudouPlayHost) + "/v.action?vn=02&st=1%2C2%2C3&hd=2&it=" + iid;
}

}  // namespace linkprobe
