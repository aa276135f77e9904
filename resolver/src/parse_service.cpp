// Resolving any page through the outside parse service: ask its parse page
// for the address and take the media addresses out of the GBK reply.
#include <exception>
#include <string>
#include <vector>

#include "analysers.h"
#include "answer_text.h"
#include "page_fetch.h"
#include "pattern_commands.h"
#include "resolver_state.h"
#include "settings.h"
#include "text_ops.h"

namespace linkprobe {
namespace {

// The section after "<br>" and the character for "below" in GBK (CF C2).
const std::string kSectionPattern = "<br>\xCF\xC2((.|\n)*?)</td>";
// Group 1 is a quoted address followed by ` target=`.
const std::string kItemPattern = R"((".[^\s]*://.[^\s]*/.[^\s]*" target=))";
constexpr size_t kItemTail = 9;  // `" target=`

// format is the query suffix sent to the parse page; list is the key of the answer's array.
struct Definition {
    std::string_view format;
    std::string_view list;
};

// "nd"/"normal" and "sd"/"super" name the same two definitions, so the query
// and the answer's list always agree.
Definition ChooseDefinition(const std::string& definition) {
    // Any other text, empty included, asks for the high definition and answers in "hd".
    if (definition == "nd" || definition == "normal")
        return {"&format=normal", "nd"};
    if (definition == "sd" || definition == "super")
        return {"&format=super", "sd"};
    return {"&format=high", "hd"};
}

// Keeps letters, digits and - . _ ~ and percent-encodes every other byte in upper-case hex.
// Example: "a b/c" becomes "a%20b%2Fc", and a two-byte UTF-8 character becomes two escapes.
std::string UrlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 15]);
        }
    }
    return out;
}

// The type picks the list type and flags; each text starts with a comma so it follows the list's
// "]" directly.
std::string Version1Properties(int type) {
    switch (type) {
        case 196:
            return R"(,"video_properties":{"vxtlistseek":"true","vxtlisttype":"m1905","vxtlistsections":"true","datafrom":"flvcd"},)";
        case 18:
            return R"(,"video_properties":{"vxtlistseek":"true","vxtlisttype":"youkuv2","datafrom":"flvcd"},)";
        case 388:
            return R"(,"video_properties":{"vxtlistseek":"true","vxtlisttype":"letv","total_time_type":2,"datafrom":"flvcd"},)";
        case 397:
            return R"(,"video_properties":{"vxtlistseek":"true","vxtlisttype":"netease","total_time_type":2,"datafrom":"flvcd"},)";
        case 378:
            return R"(,"video_properties":{"vxtlistseek":"false","vxtlisttype":"netease_lesson","datafrom":"flvcd"},)";
        case 84:
            return R"(,"video_properties":{"vxtlistkeep":"false","vxtlisttype":"qiyi","datafrom":"flvcd"},)";
        case 86:
            return R"(,"video_properties":{"vxtlistkeep":"false","vxtlisttype":"tudou","datafrom":"flvcd"},)";
        default:
            return R"(,"video_properties":{"datafrom":"flvcd"},)";
    }
}

std::string Properties(int type, const std::string& extra1) {
    // Version 1 chooses by type and version 2 by extra1 and AutoPlayNext; any other version adds
    // no properties.
    switch (State().productVersion) {
        case 1:
            return Version1Properties(type);
        case 2:
            if (extra1 == "m1905") {
                return R"(,"video_properties":{"vxtlisttype":"m1905","datafrom":"flvcd"},)";
            }
            if (AutoPlayNext()) {
                return R"(,"video_properties":{"datafrom":"flvcd","autoplaynext":"true"},)";
            }
            return R"(,"video_properties":{"datafrom":"flvcd"},)";
        default:
            return {};
    }
}

int Resolve(int type, const std::string& url, CallOutput output, int timeoutSec,
            const std::string& definition, const std::string& extra1) {
    ResolverState& s = State();
    s.inputAddress = url;
    s.referer.clear();
    s.encodingHeader.clear();
    s.resultCode = kOk;
    StoreTimeout(timeoutSec);
    // An empty address answers kErrNoResult before any fetch, and nothing is written to the
    // output.
    if (s.inputAddress.empty())
        return kErrNoResult;

    const Definition chosen = ChooseDefinition(definition);
    // The input address becomes the parse page query, so builders reading inputAddress later see
    // that query rather than the page address.
    s.inputAddress =
        Setting(Slot::ParsePage) + "?kw=" + UrlEncode(url) + std::string(chosen.format);
    RequestHttp(s.inputAddress);
    // An empty reply returns whatever result code the fetch left, without writing an answer.
    if (s.document.empty())
        return s.resultCode;

    std::string answer = "{\"" + std::string(chosen.list) + "\":[";
    std::vector<std::string> groups;
    // Without a "below" section the loop never runs. The list stays empty, `{"hd":[]` is 8
    // characters, and the check below marks it as a transfer error.
    const std::string section =
        RegexSearch(s.document, kSectionPattern, &groups) ? groups[0] : std::string();
    size_t from = 0;
    size_t end = 0;
    while (from < section.size() &&
           RegexSearch(std::string_view(section).substr(from), kItemPattern, &groups, &end)) {
        const std::string& quoted = groups[1];
        if (quoted.size() > 1 + kItemTail) {
            AppendItem(answer, quoted.substr(1, quoted.size() - 1 - kItemTail));
        } else {
            AppendItem(answer, "");
        }
        // Moves on past each match; a zero end advances by one so the search cannot stay in place.
        from += end > 0 ? end : 1;
    }
    answer.append("]");
    // Fewer than 30 characters means no usable address was found. A single very short address can
    // also fall under this limit.
    if (answer.size() < 30)
        s.resultCode = kErrTransfer;
    answer.append(Properties(type, extra1)).append("}");
    CopyOut(RepairAnswer(answer), output);
    return s.resultCode;
}

}  // namespace

// Anything Resolve throws is logged with the export's prefix and answered as kErrTransfer.
int AnalyseFromParseService(int type, const std::string& url, CallOutput output, int timeoutSec,
                            const std::string& definition, const std::string& extra1) {
    try {
        return Resolve(type, url, output, timeoutSec, definition, extra1);
    } catch (const std::exception& e) {
        Fail(std::string("AnalysisRealUrlFromFlvcd ERROR: ") + e.what(), kErrTransfer, kLogError);
    } catch (...) {
        Fail("AnalysisRealUrlFromFlvcd ERROR: unknown failure", kErrTransfer, kLogError);
    }
    return kErrTransfer;
}

}  // namespace linkprobe
