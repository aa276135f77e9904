// The two catalogue files: the genre list and a genre's songs.
#include <climits>
#include <cstdint>
#include <map>
#include <memory>

#include "mls/xml/xml_doc.h"
#include "mlsv/music/music_download.h"

namespace {

// The leading decimal number of a text (sign allowed), clamped to 64 bits.
int64_t DecimalValue(const plat::WString& text) {
    // Leading spaces and tabs are skipped and anything after the digits is ignored, so "12abc"
    // reads 12 while "" or "abc" reads 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    uint64_t value = 0;
    constexpr uint64_t kLimit = static_cast<uint64_t>(INT64_MAX);
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - u'0');
        if (value > kLimit) {
            // For a negative number the stop value is one higher, so that the negation below
            // reaches INT64_MIN: "-9223372036854775808" reads exactly.
            value = kLimit + (negative ? 1 : 0);
            break;
        }
    }
    // The negation is done in unsigned arithmetic and then cast back to signed.
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

// Narrows by clamping: "99999999999" gives INT32_MAX and "-99999999999" gives INT32_MIN, which the
// callers' INT32_MIN marker then reads as no value.
int32_t RefreshValue(const plat::WString& text) {
    const int64_t value = DecimalValue(text);
    return static_cast<int32_t>(value > INT32_MAX   ? INT32_MAX
                                : value < INT32_MIN ? INT32_MIN
                                                    : value);
}

// The first text of each child element of the current element, by name.
std::map<plat::WString, plat::WString> ChildTexts(CXmlDoc& doc) {
    std::map<plat::WString, plat::WString> texts;
    if (!doc.EnterElement()) {
        return texts;
    }
    while (doc.FindElement()) {
        // map::emplace keeps an existing key, so a repeated child name keeps its first text; a
        // Channel with two URL elements uses the first.
        texts.emplace(doc.GetTagName(doc.GetCurrentElement()), doc.GetData());
    }
    // Leaving moves the cursor back to the parent, so the caller's FindElement loop goes on with
    // the next sibling.
    doc.LeaveElement();
    return texts;
}

const plat::WString* Find(const std::map<plat::WString, plat::WString>& texts,
                          const char16_t* name) {
    const auto it = texts.find(name);
    return it == texts.end() ? nullptr : &it->second;
}

// Loads a catalogue file and moves into its root; false when it cannot be
// read or the root is missing. `refresh` gets a non-empty UpdateTime.
bool OpenCatalogue(CXmlDoc& doc, const plat::WString& file, const char16_t* root,
                   int32_t* refresh) {
    // The root is looked up by name, so a file whose root has another name does not open.
    if (!doc.Load(file.c_str()) || !doc.FindElement(root)) {
        return false;
    }
    const plat::WString update = doc.GetAttribute(u"UpdateTime");
    // A missing or empty UpdateTime leaves *refresh unchanged, which is how the callers' INT32_MIN
    // marker detects that it is absent.
    if (!update.empty() && refresh != nullptr) {
        *refresh = RefreshValue(update);
    }
    return doc.EnterElement();
}

}  // namespace

void CMusicDownload::SplitUrls(const plat::WString& text, std::vector<plat::WString>* urls) {
    // Example: "@@@a@@@@@@b" gives "a" and "b", because empty pieces are skipped; the loop runs
    // while start <= size so the last piece is taken, and the step past it ends the loop.
    static constexpr plat::WStringView kSeparator = u"@@@";
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(kSeparator, start);
        if (end == plat::WString::npos) {
            end = text.size();
        }
        if (end > start) {
            urls->push_back(text.substr(start, end - start));
        }
        start = end + kSeparator.size();
    }
}

void CMusicDownload::LoadGenreFile(MusicGeneraList* list) {
    CXmlDoc doc;
    constexpr int32_t kNone = INT32_MIN;
    int32_t refresh = kNone;
    const bool opened = OpenCatalogue(doc, m_strGenreFile, u"Channels", &refresh);
    // The file's refresh time reaches the window even when entering the root fails afterwards.
    if (refresh != kNone && m_pWindow != nullptr) {
        m_pWindow->SetGenreListRefreshTime(refresh);
    }
    if (!opened) {
        return;
    }
    while (doc.FindElement(u"Genera")) {
        const auto texts = ChildTexts(doc);
        const plat::WString* id = Find(texts, u"ID");
        const plat::WString* name = Find(texts, u"Name");
        // A Genera without an ID, or with a missing or empty Name, is skipped.
        if (id == nullptr || name == nullptr || name->empty()) {
            continue;
        }
        auto genre = std::make_unique<tagMusicGenera>();
        // The full 64-bit id is kept, for example 4294967301; only the request path and the cache
        // file name use its low 32 bits.
        genre->ID = DecimalValue(*id);
        genre->Name = *name;
        list->push_back(genre.release());
    }
}

void CMusicDownload::LoadSongFile(const plat::WString& file, MusicChannelList* list,
                                  int32_t* refreshTime) {
    CXmlDoc doc;
    if (!OpenCatalogue(doc, file, u"Music", refreshTime)) {
        return;
    }
    while (doc.FindElement(u"Channel")) {
        const auto texts = ChildTexts(doc);
        const plat::WString* id = Find(texts, u"ID");
        const plat::WString* title = Find(texts, u"Title");
        const plat::WString* url = Find(texts, u"URL");
        // ID, Title and URL must all be present; Artist, FileSize and FileFormat are optional.
        if (id == nullptr || title == nullptr || url == nullptr) {
            continue;
        }
        auto song = std::make_unique<tagMusicChannel>();
        song->ID = DecimalValue(*id);
        song->Title = *title;
        if (const plat::WString* artist = Find(texts, u"Artist")) {
            song->Artist = *artist;
        }
        if (const plat::WString* size = Find(texts, u"FileSize")) {
            song->FileSize = *size;
        }
        if (const plat::WString* format = Find(texts, u"FileFormat"); format && !format->empty()) {
            // A given format gets a leading dot ("wma" becomes ".wma") and is used instead of any
            // extension in the URLs.
            song->FileFormat = u"." + *format;
        }
        SplitUrls(*url, &song->URLs);
        if (song->FileFormat.empty()) {
            // With no format given, it is derived from the URLs; in the tests this takes the first
            // address's extension and gives nothing for a 12-character one.
            song->DeriveFileFormat();
        }
        if (m_pWindow != nullptr) {
            // The icon is chosen after the format is final, so a derived format also gets its
            // icon.
            song->iconIndex = m_pWindow->GetFormatIcon(song->FileFormat);
        }
        // A song with an empty title, or whose URL text splits into no pieces, is dropped; its
        // record is freed by the unique_ptr.
        if (!song->Title.empty() && !song->URLs.empty()) {
            list->push_back(song.release());
        }
    }
}
