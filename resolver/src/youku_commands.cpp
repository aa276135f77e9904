/*
 * Builds a youku segment answer in stages that pass bracketed text from one to the next.
 * GetFiledForYouku and GetKeysForYouku cut named values out of a document as "[name]value" runs.
 * GenFileidForYouku turns each run of "*"-separated indexes into a file id by indexing an alphabet
 * shuffled from a numeric seed. GenRealUrlForYouku pairs file-id runs with key runs by position,
 * fills an address template for each segment and rewrites the runs into a quoted object.
 * GetResultForYouku reads that object back by quality and assembles the answer, whose extra
 * properties depend on the product version kept in the shared state.
 */
#include "youku_commands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "answer_text.h"
#include "pattern_commands.h"
#include "resolver_state.h"
#include "text_ops.h"

namespace linkprobe {
namespace {

constexpr std::string_view kAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ/\\:._-1234567890";

// The document from the first `from` up to the first `to` (to the end when
// `to` is missing or comes first; empty without `from`).
std::string_view Section(std::string_view document, std::string_view from, std::string_view to) {
    // Both ends are searched from the start of the document, ignoring case. So with from
    // "streamfileids" and to "segs", the text "a segs b streamfileids c" yields everything from
    // "streamfileids" to the end.
    const size_t begin = FindNoCase(document, from);
    if (begin == std::string_view::npos)
        return {};
    const size_t end = FindNoCase(document, to);
    if (end == std::string_view::npos || end < begin)
        return document.substr(begin);
    return document.substr(begin, end - begin);
}

// Splits "[name]value" pieces: the name part through its first "]".
void SplitNamed(const std::string& piece, std::string* name, std::string* rest) {
    // Pieces come from splitting at "[", so "hd]1*2*" gives name "hd]" and rest "1*2*". Without a
    // "]", the whole piece is the name and rest is empty.
    const size_t close = piece.find(']');
    const size_t cut = close == std::string::npos ? piece.size() : close + 1;
    *name = piece.substr(0, cut);
    *rest = piece.substr(cut);
}

std::string FileIdFromIndexes(std::string_view indexes, std::string_view seed) {
    const std::string alphabet = ShuffleAlphabet(seed);
    std::string id;
    for (const std::string& piece : SplitItems(indexes, "*")) {
        // strtol reads a non-numeric piece as 0. An index equal to the alphabet length is skipped,
        // not mapped; larger or negative ones throw PatternError.
        const long j = std::strtol(piece.c_str(), nullptr, 10);
        if (j == static_cast<long>(alphabet.size()))
            continue;
        if (j < 0 || j > static_cast<long>(alphabet.size())) {
            throw PatternError("file-id index outside the alphabet");
        }
        id.push_back(alphabet[static_cast<size_t>(j)]);
    }
    return id;
}

std::string SegmentNumber(long number) {
    char hex[32];
    if (number < 0) {
        // The "00" prefix and the cut to the last two characters give two hex digits: 5 gives
        // "05", 26 gives "1A", 300 gives "2C", and -1 gives "-1".
        std::snprintf(hex, sizeof hex, "00-%lX", static_cast<unsigned long>(-number));
    } else {
        std::snprintf(hex, sizeof hex, "00%lX", static_cast<unsigned long>(number));
    }
    const std::string text = hex;
    return text.substr(text.size() - 2);
}

// Segment addresses from a file id and a key list that runs last segment
// first: the first key gets the highest number.
std::string SegmentAddresses(std::string_view addressTemplate, std::string_view fileId,
                             std::string_view keyList) {
    // Separator occurrences are counted, not keys. A key list ending with the separator, such as
    // "aSbScS" with S the separator, gives 3, and its keys are numbered 2, 1 and 0.
    long separators = 0;
    for (size_t at = keyList.find(kListSeparator); at != std::string_view::npos;
         at = keyList.find(kListSeparator, at + kListSeparator.size())) {
        ++separators;
    }
    // Characters 8 and 9 of the file id are replaced by a "%0%" marker, and Format is given each
    // segment's two-character number for it. An id of 10 characters or fewer keeps nothing after
    // the marker.
    std::string idTemplate(fileId.substr(0, 8));
    idTemplate.append("%0%");
    if (fileId.size() > 10)
        idTemplate.append(fileId.substr(10));
    std::string result;
    long i = 0;
    for (const std::string& key : SplitItems(keyList, kListSeparator)) {
        const std::string segmentId = Format(idTemplate, SegmentNumber(separators - i - 1));
        result.append(
            Format(std::string(addressTemplate), segmentId + "," + std::string(FirstWord(key))));
        result.append(kListSeparator);
        ++i;
    }
    return result;
}

struct YoukuList {
    std::string_view pattern;
    std::string_view name;
    std::string_view v1;
    std::string_view v2;
};

constexpr YoukuList kYoukuLists[] = {
    {R"("sd":"%$$%")", "nd", R"(,"vxtlisttype_nd":"youkuv2","total_time_type_nd":"2")",
     R"(,"vxtlisttype_nd":"youkuv2","total_time_type_nd":"2")"},
    {R"("hd":"%$$%")", "hd", R"(,"vxtlisttype_hd":"youkuv3","total_time_type_hd":"1")",
     R"(,"vxtlisttype_hd":"youkuv3","total_time_type_hd":"2")"},
    {R"("hd2":"%$$%")", "sd", R"(,"vxtlisttype_sd":"youkuv2","total_time_type_sd":"2")",
     R"(,"vxtlisttype_sd":"youkuv2","total_time_type_sd":"2")"},
    {R"("flvhd":"%$$%")", "sd2", R"(,"vxtlisttype_sd2":"youkuv","total_time_type_sd2":"1")",
     R"(,"vxtlisttype_sd2":"youkuv","total_time_type_sd2":"2")"},
};

}  // namespace

std::string ShuffleAlphabet(std::string_view seedText) {
    const std::string text(seedText);
    char* end = nullptr;
    double seed = std::strtod(text.c_str(), &end);
    // If end is unchanged, strtod consumed nothing. Infinity and NaN are refused as well, because
    // the steps below need a finite seed.
    if (end == text.c_str() || !std::isfinite(seed)) {
        throw PatternError("youku seed is not a number");
    }
    std::string source(kAlphabet);
    std::string result;
    result.reserve(source.size());
    for (size_t round = 0; round < kAlphabet.size(); ++round) {
        // A negative step is folded into 0..65535, so every position stays
        // inside the alphabet.
        double next = std::fmod(std::trunc(seed * 211 + 30031), 65536.0);
        if (next < 0)
            next += 65536.0;
        seed = next;
        // Erasing each chosen character makes the result a permutation of the alphabet. The clamp
        // covers a product that rounds up to the size.
        size_t j = static_cast<size_t>(std::floor(seed / 65536.0 * source.size()));
        if (j >= source.size())
            j = source.size() - 1;
        result.push_back(source[j]);
        source.erase(j, 1);
    }
    return result;
}

std::string GetFiledForYouku(std::string_view document, std::string_view types) {
    const std::string_view section = Section(document, "streamfileids", "segs");
    std::string result;
    for (const std::string& name : SplitItems(types, "@")) {
        const size_t at = FindNoCase(section, name);
        if (at == std::string_view::npos)
            continue;
        // Skips the name and the three characters after it, such as the quote, colon and opening
        // quote in "flv":"12*3*". The value then runs up to the next quote, so the output gains
        // "[flv]12*3*".
        const size_t from = at + name.size() + 3;
        const std::string_view rest = from < section.size() ? section.substr(from) : "";
        const size_t quote = rest.find('"');
        result.append("[").append(name).append("]");
        result.append(quote == std::string_view::npos ? rest : rest.substr(0, quote));
    }
    return result;
}

std::string GenFileidForYouku(std::string_view fieldText, std::string_view seed) {
    // The piece before the first "[" is skipped (it is usually empty).
    const std::vector<std::string> pieces = SplitStr(fieldText, "[");
    std::string result;
    // SplitStr gives no pieces on overflow, so the result is then empty; the loop also stops at
    // the first empty piece.
    for (size_t i = 1; i < pieces.size() && !pieces[i].empty(); ++i) {
        std::string name;
        std::string indexes;
        SplitNamed(pieces[i], &name, &indexes);
        result.append("[").append(name).append(FileIdFromIndexes(indexes, seed));
    }
    return result;
}

std::string GetKeysForYouku(std::string_view document, std::string_view types) {
    const std::string_view section = Section(document, "segs", "streamsizes");
    std::string result;
    for (const std::string& name : SplitItems(types, "@")) {
        const size_t at = FindNoCase(section, name);
        if (at == std::string_view::npos)
            continue;
        // The part runs from the name through the first "}]" after it, or to the end of the
        // section when there is none.
        const size_t close = section.find("}]", at);
        const std::string_view part = close == std::string_view::npos
                                          ? section.substr(at)
                                          : section.substr(at, close + 2 - at);
        result.append("[").append(name).append("]");
        result.append(MultiSubstring(std::string(part), "", R"("k":"%$$%"})"));
        // These replacements run over the whole result after every name, collapsing each quoted
        // comma to "," and each quoted colon to ":".
        result = ReplaceNoCase(ReplaceNoCase(result, "\",\"", ","), "\":\"", ":");
    }
    return result;
}

std::string GenRealUrlForYouku(std::string_view addressTemplate, std::string_view fileIdText,
                               std::string_view keyText) {
    const std::vector<std::string> a = SplitStr(fileIdText, "[");
    const std::vector<std::string> b = SplitStr(keyText, "[");
    std::string result;
    // Runs are paired by position, so file-id runs and key runs must come in the same order. A
    // name mismatch, including a missing key run (nameB stays "["), abandons the whole answer.
    for (size_t i = 1; i < a.size() && i < 100 && !a[i].empty(); ++i) {
        std::string nameA;
        std::string ids;
        SplitNamed(a[i], &nameA, &ids);
        nameA.insert(0, "[");
        std::string nameB = "[";
        std::string keys;
        if (i < b.size()) {
            SplitNamed(b[i], &nameB, &keys);
            nameB.insert(0, "[");
        }
        if (nameA != nameB)
            return {};
        std::string addresses = ResetOrder(SegmentAddresses(addressTemplate, ids, keys));
        // Only a run named exactly "[mp4]", in any case, has "/flv/" switched to "/mp4/" in its
        // addresses.
        if (nameA.size() == 5 && FindNoCase(nameA, "[mp4]") == 0) {
            addresses = ReplaceExact(addresses, "/flv/", "/mp4/");
        }
        result.append(nameA).append(addresses);
    }
    // With S for kListSeparator, "{[flv]aSbS[mp4]cS}" becomes {"sd":"aSb"S"hd":"c"}. First the
    // names are renamed. Each S before a "[" then closes and reopens quotes, and the brackets turn
    // into quotes with a colon. Finally the S before "}" closes the last value.
    result = "{" + result + "}";
    result = ReplaceNoCase(ReplaceNoCase(result, "[flv]", "[sd]"), "[mp4]", "[hd]");
    result = ReplaceNoCase(result, std::string(kListSeparator) + "[",
                           "\"" + std::string(kListSeparator) + "\"");
    result = ReplaceExact(ReplaceExact(result, "]", "\":\""), "[", "\"");
    result = ReplaceNoCase(result, std::string(kListSeparator) + "}", "\"}");
    return result;
}

std::string GetResultForYouku(std::string_view addressText) {
    // Versions 1 and 2 add a video_properties object; any other value leaves only the lists.
    const int version = State().productVersion;
    std::string answer = "{";
    std::string extra;
    // Each row maps a key read from the rewritten address text to the key written in the answer:
    // "sd" values come out under "nd", and "hd2" values come out under "sd". Rows with no value
    // are left out, together with their extras.
    for (const YoukuList& list : kYoukuLists) {
        const std::string value = SubString(addressText, std::string(list.pattern));
        if (value.empty())
            continue;
        answer.append("\"").append(list.name).append("\":[");
        for (const std::string& item : SplitItems(value, kListSeparator))
            AppendItem(answer, item);
        answer.append("],");
        if (version == 1)
            extra.append(list.v1);
        if (version == 2)
            extra.append(list.v2);
    }
    if (version == 1 || version == 2) {
        answer.append(version == 1 ? R"("video_properties":{"vxtlistseek":"true")"
                                   : R"("video_properties":{"vxtlistseek":"false")");
        // autoplaynext is added only for version 2, and only when AutoPlayNext holds.
        if (version == 2 && AutoPlayNext())
            answer.append(R"(,"autoplaynext":"true")");
        answer.append(extra).append("},");
    }
    answer.append("}");
    return answer;
}

}  // namespace linkprobe
