/*
 * Shared helpers for the store's files. They make sure a file loads, moving a bad one aside and
 * writing a skeleton, and step a loaded document into Root and its second level. They also find an
 * element of one name by its text key and turn record fields into and out of attribute text. The
 * walks rely on the document's position: after EnterLevel, FindKeyed and the callers' loops
 * advance through the entered parent's children, and WriteMedia and ReadMedia act on whichever
 * element is current. The text readers never fail: empty or unreadable text becomes 0, 0.0 or the
 * mixed category name.
 */
#include "store_files.h"

#include <charconv>
#include <cmath>
#include <string>

#include "mlc/media_library_store.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_case.h"

namespace mlc_detail {

namespace {

// A regular file is copied, so a link to it stays a link; anything the
// loader refuses (a FIFO, a device, a folder, a file over the cap) is moved
// aside whole, as it is.
void KeepBad(const plat::WString& path) {
    // A path with no native form is not kept aside; ReplaceBySkeleton still writes its skeleton.
    const auto native = plat::ToNativePathW(path);
    if (!native) {
        return;
    }
    // The copy is written atomically with mode 0600 and overwrites any earlier ".bad" of the same
    // path.
    if (const auto bytes = plat::fs::ReadNativeFile(*native)) {
        plat::fs::WriteNativeFileAtomic(*native + ".bad", *bytes, 0600);
    } else {
        // When the content cannot be read, the entry itself is renamed aside so the skeleton can
        // take the original path.
        plat::fs::Rename(plat::WStringView(path), plat::WStringView(path + u".bad"));
    }
}

// ASCII whitespace and the ideographic space U+3000 count as blank for CategoryName.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' ||
           c == u'\u3000';
}

}  // namespace

namespace {

// Keeps a file that does not load as "<path>.bad" and writes the skeleton
// Root / `second` in its place.
void ReplaceBySkeleton(const plat::WString& path, const char16_t* second) {
    // Only an existing entry is kept aside; a missing file just gets the skeleton.
    if (plat::fs::GetAttributes(plat::WStringView(path)) != plat::fs::kInvalidAttributes) {
        KeepBad(path);
    }
    // The skeleton is the declaration, Root, and one empty child named `second` inside it.
    CXmlDoc doc(kDeclaration);
    doc.AddElement(u"Root");
    doc.EnterElement();
    doc.AddElement(second);
    doc.Save(path.c_str());
}

}  // namespace

bool LoadEnsured(CXmlDoc& doc, const plat::WString& path, const char16_t* second) {
    // A file that loads is used as it is, even if its levels are missing; EnterLevel deals with
    // that.
    if (doc.Load(path.c_str())) {
        return true;
    }
    ReplaceBySkeleton(path, second);
    // Reloads the freshly written skeleton so `doc` ends in the same state as after any other
    // load.
    return doc.Load(path.c_str());
}

bool EnterLevel(CXmlDoc& doc, const char16_t* second, bool addSecond) {
    // Every caller passes a freshly loaded document, so this looks for the top-level Root.
    if (!doc.FindElement(u"Root")) {
        return false;
    }
    doc.EnterElement();
    if (!doc.FindElement(second)) {
        if (!addSecond) {
            return false;
        }
        // The added level exists only in memory until the caller saves.
        doc.AddElement(second);
    }
    return doc.EnterElement();
}

bool OpenLevel(CXmlDoc& doc, const plat::WString& path, const char16_t* second, bool addSecond) {
    return doc.Load(path.c_str()) && EnterLevel(doc, second, addSecond);
}

void WriteMedia(CXmlDoc& doc, const tagLocalMedia& media, MediaElement element) {
    const int32_t at = doc.GetCurrentElement();
    doc.SetAttributeAt(at, u"Name", media.name.c_str());
    doc.SetAttributeAt(at, u"NamePinYin", media.namePinYin.c_str());
    doc.SetAttributeAt(at, u"ExtName", media.extName.c_str());
    // Only LM elements carry Genera; a playlist entry never gets the attribute.
    if (element == MediaElement::LocalMedia) {
        doc.SetAttributeAt(at, u"Genera", media.genera.c_str());
    }
    doc.SetAttributeAt(at, u"Duration", media.duration.c_str());
    doc.SetAttributeAt(at, u"FileSize", Decimal(media.fileSize).c_str());
}

void ReadMedia(const CXmlDoc& doc, plat::WString path, MediaElement element, tagLocalMedia& media) {
    media.path = std::move(path);
    media.name = doc.GetAttribute(u"Name");
    media.namePinYin = doc.GetAttribute(u"NamePinYin");
    media.extName = doc.GetAttribute(u"ExtName");
    if (element == MediaElement::LocalMedia) {
        media.genera = CategoryName(doc.GetAttribute(u"Genera"));
    }
    media.duration = doc.GetAttribute(u"Duration");
    media.fileSize = ReadInt64(doc.GetAttribute(u"FileSize"));
}

bool StartLoad(std::atomic<int32_t>& state) {
    // compare_exchange_strong succeeds for exactly one caller while the state is kNotLoaded. On
    // failure, `expected` receives the current state, which is discarded.
    int32_t expected = CMediaLibraryStore::kNotLoaded;
    return state.compare_exchange_strong(expected, CMediaLibraryStore::kLoadStarted);
}

// Lower-cases copies, so both inputs stay as they are.
bool KeysEqual(const plat::WString& a, const plat::WString& b) {
    plat::WString lowerA = a;
    plat::WString lowerB = b;
    plat::MakeLowerCase(lowerA);
    plat::MakeLowerCase(lowerB);
    return lowerA == lowerB;
}

bool FindKeyed(CXmlDoc& doc, const char16_t* name, const plat::WString& key, KeyMatch match) {
    if (match == KeyMatch::Exact) {
        // Each FindElement moves on to the next sibling of that name, so elements a caller already
        // walked past are not seen again.
        while (doc.FindElement(name)) {
            if (doc.GetData() == key) {
                return true;
            }
        }
        return false;
    }
    plat::WString lowerKey = key;
    plat::MakeLowerCase(lowerKey);
    while (doc.FindElement(name)) {
        plat::WString text = doc.GetData();
        // Skips texts that cannot match without lower-casing them.
        if (text.size() != lowerKey.size()) {
            continue;  // lower-casing keeps the length of every UTF-16 text
        }
        plat::MakeLowerCase(text);
        if (text == lowerKey) {
            return true;
        }
    }
    return false;
}

plat::WString Decimal(int64_t value) {
    return plat::Utf8ToUtf16(std::to_string(value));
}

bool PathExists(const plat::WString& path) {
    // An empty path is false without asking the file system.
    return !path.empty() &&
           plat::fs::GetAttributes(plat::WStringView(path)) != plat::fs::kInvalidAttributes;
}

int64_t ReadInt64(const plat::WString& text) {
    const std::string narrow = plat::Utf16ToUtf8(text);
    int64_t value = 0;
    const char* begin = narrow.data();
    // Skips leading spaces, tabs and one '+', none of which from_chars accepts. Text after the
    // digits is ignored, so "12kb" reads as 12, while "abc" or an out-of-range value reads as 0.
    while (begin < narrow.data() + narrow.size() && (*begin == ' ' || *begin == '\t')) {
        ++begin;
    }
    if (begin < narrow.data() + narrow.size() && *begin == '+') {
        ++begin;
    }
    const auto result = std::from_chars(begin, narrow.data() + narrow.size(), value);
    return result.ec == std::errc() ? value : 0;
}

float ReadPercent(const plat::WString& text) {
    const std::string narrow = plat::Utf16ToUtf8(text);
    float value = 0;
    // The fixed format reads no exponent, so "1e5" reads as 1. Leading blanks or a '+' read as 0,
    // since from_chars takes neither.
    const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value,
                                        std::chars_format::fixed);
    return result.ec == std::errc() && std::isfinite(value) ? value : 0.0f;
}

int32_t StoredState(int64_t state) {
    // Any value with 0x10 set maps to 0x11, and any other, 0 included, to 0x01.
    return (state & 0x10) != 0 ? 0x11 : 0x01;
}

plat::WString CategoryName(const plat::WString& text) {
    size_t begin = 0;
    size_t end = text.size();
    // Trims blanks from both ends; empty or all-blank text gives the mixed category name.
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return begin == end ? plat::WString(kMixedCategory) : text.substr(begin, end - begin);
}

plat::WString FullPath(const plat::WString& dir, const plat::WString& name) {
    // With dir "C:\Media\" and name "x.mp3", the joined "C:\Media\\x.mp3" becomes
    // "C:\Media\x.mp3"; three backslashes in a row also become two.
    plat::WString path = dir + u"\\" + name;
    // One pass: each pair of backslashes becomes one, so four become two.
    for (size_t at = 0; (at = path.find(u"\\\\", at)) != plat::WString::npos; ++at) {
        path.erase(at, 1);
    }
    return path;
}

}  // namespace mlc_detail
