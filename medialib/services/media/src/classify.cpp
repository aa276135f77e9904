// Classification of a new local media record: its category (the cleaned
// artist, or the default category) and its display title.
#include "mls/text/pinyin.h"
#include "mlsv/media/disk_media_scanner.h"
#include "mlsv/media/media_files.h"
#include "tag_text.h"

namespace {

using mlsv::media::FileNameOf;
using mlsv::media::IsBlank;
using mlsv::media::TrimIf;
using plat::WString;

// Texts that mark an artist tag as a site's or ripper's label rather than
// an artist. The 45th and 46th are invented names standing for performers.
constexpr std::u16string_view kNoiseWords[] = {
    u"论坛",        u"网",      u"制作",       u"工作室",    u"频道",
    u"试听",        u"地带",    u"铃声",       u"下载",      u"在线",
    u"收藏",        u"推荐",    u"提供",       u"娱乐",      u"mp3",
    u"主题曲",      u"bbs",     u"社区",       u"正版",      u"唱片",
    u"联盟",        u"出版",    u"音像",       u"版权",      u"整理",
    u"中心",        u"未知",    u"公司",       u"qq",        u"www",
    u"epie ",       u".com",    u".net",       u".cn",       u".org",
    u"http",        u"artist",  u"the author", u"艺术家",    u"艺人",
    u"合辑",        u"artists", u"soundtrack", u"undefined", u"orrin blakewell",
    u"tamsa veyle", u"龙腾绝音"};
static_assert(std::size(kNoiseWords) == 47);

// Removed from category names, in this order.
constexpr std::u16string_view kPunctuation = u"`~!@#$%^&*()-=_+[]\\{}|;':\",./<>?";
static_assert(kPunctuation.size() == 32);

// Traditional characters and their simplified forms, in this order.
constexpr std::pair<char16_t, char16_t> kSimplified[] = {
    {u'徳', u'德'}, {u'張', u'张'}, {u'陳', u'陈'}, {u'倫', u'伦'}, {u'東', u'东'}, {u'劉', u'刘'},
    {u'華', u'华'}, {u'學', u'学'}, {u'倉', u'仓'}, {u'軒', u'轩'}, {u'孫', u'孙'}, {u'吳', u'吴'},
    {u'棟', u'栋'}, {u'蕭', u'萧'}, {u'亞', u'亚'}, {u'飛', u'飞'}, {u'輪', u'伦'}, {u'傑', u'杰'},
    {u'彥', u'彦'}, {u'楊', u'杨'}, {u'許', u'许'}, {u'兒', u'儿'}};

// The default category's name.
constexpr std::u16string_view kDefaultCategory = u"综合杂集";

void TrimSpace(WString& text) {
    TrimIf(text, IsBlank);
}

bool Contains(const WString& text, std::u16string_view part) {
    return text.find(part) != WString::npos;
}

WString LowerWithoutSpaces(WString text) {
    ToLowerPath(text);
    std::erase(text, u' ');
    return text;
}

// The file name without folder and extension: cut at the last "." first,
// then after the last backslash.
WString BaseOf(const WString& path) {
    WString base = path.substr(0, std::min(path.rfind(u'.'), path.size()));
    const size_t cut = base.rfind(u'\\');
    return cut == WString::npos ? base : base.substr(cut + 1);
}

}  // namespace

BOOL CDiskMediaScanner::IsNoiseTag(const WString& text) {
    WString lower = text;
    ToLowerPath(lower);
    for (std::u16string_view word : kNoiseWords) {
        if (Contains(lower, word)) {
            return TRUE;
        }
    }
    return FALSE;
}

void CDiskMediaScanner::SimplifyText(WString& text) {
    for (char16_t mark : kPunctuation) {
        std::erase(text, mark);
    }
    for (const auto& [from, to] : kSimplified) {
        std::replace(text.begin(), text.end(), from, to);
    }
}

void CDiskMediaScanner::NormalizeCategory(WString& text) {
    SimplifyText(text);
    if (text.empty()) {
        text = kDefaultCategory;
    }
}

void CDiskMediaScanner::ClassifyMedia(tagLocalMedia* record) {
    WString& author = record->author;
    WString& title = record->title;
    WString base = BaseOf(record->path);

    // Special artists: the last matching test decides.
    WString lowerAuthor = author;
    ToLowerPath(lowerAuthor);
    if (Contains(lowerAuthor, u"群星")) {
        author = u"群星";
    }
    if (Contains(lowerAuthor, u"舞曲")) {
        author = u"舞曲";
    }
    if (Contains(lowerAuthor, u"dj")) {
        author = u"DJ音乐";
    }
    if (Contains(lowerAuthor, u"电视剧")) {
        author = u"电视剧";
    }
    if (IsNoiseTag(author)) {
        author.clear();
        if (Contains(base, u"-")) {
            title.clear();
        }
    }
    if (title == author && Contains(base, u"-")) {
        title.clear();
    }

    WString display;
    if (!author.empty() && !title.empty()) {
        display = author + u" - " + title;
    } else {
        TrimIf(base, [](char16_t c) { return c == u'-' || c == u' ' || c == u'\t'; });
        const size_t dash = base.find(u'-');
        if (dash != WString::npos && IsMusicFile(record->path)) {
            if (author.empty()) {
                author = base.substr(0, dash);
                TrimSpace(author);
                if (author.size() <= 2) {
                    author.clear();
                }
            }
            if (title.empty()) {
                title = base.substr(dash + 1);
                TrimSpace(title);
            }
            const WString authorKey = LowerWithoutSpaces(author);
            WString lowerName = record->name;
            ToLowerPath(lowerName);
            bool matched = false;
            if (m_pOwner != nullptr) {
                m_pOwner->VisitCategories([&](const WString& category) {
                    const WString key = LowerWithoutSpaces(category);
                    // An empty key would match every file.
                    if (key.empty() || !(Contains(authorKey, key) || Contains(lowerName, key))) {
                        return false;
                    }
                    author = category;
                    matched = true;
                    return true;
                });
            }
            if (!matched) {
                title = base;
            }
        }
        if (!author.empty() && !title.empty()) {
            base = author + u" - " + title;
        }
        display = base;
    }

    NormalizeCategory(author);
    record->name = display;
    TrimIf(record->name, [](char16_t c) { return c == u' ' || c == u'-' || c == u'\t'; });
    record->genera = author;
    if (record->name.empty()) {
        WString name = FileNameOf(record->path);
        if (const size_t dot = name.rfind(u'.'); dot != WString::npos) {
            name.resize(dot);
        }
        record->name = name;
    }
    if (record->namePinYin.empty()) {
        record->namePinYin = ToPinYin(record->name);
    }
    TrimSpace(record->genera);
    // A category of blanks only would be empty: it takes the default name.
    if (record->genera.empty()) {
        record->genera = kDefaultCategory;
    }
}
