// Font family resolution: the system's aliases onto the fixed font set, and
// a true existence check against the installed fonts.
#include "fonts.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/ui/image.h"

namespace plat::ui {
namespace detail {
namespace {

// The unsigned char cast keeps bytes above 127 from reaching tolower as negative values.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Names the system's components ask for, mapped to the fixed font set.
const std::map<std::string, std::string>& Aliases() {
    // Keys are lower case because lookups lower the request first; each value is lowered again and
    // then looked up among installed families.
    static const std::map<std::string, std::string> aliases = {
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},
        {"verdana", "Liberation Sans"},
        {"segoe ui", "Liberation Sans"},
        {"microsoft sans serif", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"},
        {"ms shell dlg", "Liberation Sans"},
        {"ms shell dlg 2", "Liberation Sans"},
        {"sans-serif", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},
        {"serif", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
        {"monospace", "Liberation Mono"},
        {"微软雅黑", "WenQuanYi Micro Hei"},
        {"microsoft yahei", "WenQuanYi Micro Hei"},
        {"宋体", "WenQuanYi Micro Hei"},
        {"simsun", "WenQuanYi Micro Hei"},
        {"新宋体", "WenQuanYi Micro Hei"},
        {"nsimsun", "WenQuanYi Micro Hei"},
        {"黑体", "WenQuanYi Micro Hei"},
        {"simhei", "WenQuanYi Micro Hei"},
    };
    return aliases;
}

// Every installed family name (all languages), lower case -> the family's
// first (canonical) name.
const std::map<std::string, std::string>& Installed() {
    // The map is built once under the lock and never deleted here, so returned references stay
    // valid.
    static std::mutex mutex;
    static std::map<std::string, std::string>* installed = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (installed != nullptr) {
        return *installed;
    }
    installed = new std::map<std::string, std::string>;
    FcPattern* pattern = FcPatternCreate();
    // Asks fontconfig for each installed font's family names only.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    if (fonts != nullptr) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* first = nullptr;
            // A font with no family name is skipped.
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &first) != FcResultMatch) {
                continue;
            }
            const std::string canonical(reinterpret_cast<const char*>(first));
            FcChar8* name = nullptr;
            // A font may list several family names, such as localized ones, and each maps to its
            // first name; emplace keeps the first mapping when fonts share a name.
            for (int n = 0;
                 FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n) {
                installed->emplace(Lower(reinterpret_cast<const char*>(name)), canonical);
            }
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return *installed;
}

}  // namespace

std::vector<std::string> InstalledFamilyNames() {
    // The set drops duplicate canonical names and sorts them.
    std::set<std::string> names;
    for (const auto& [lower, canonical] : Installed()) {
        names.insert(canonical);
    }
    return std::vector<std::string>(names.begin(), names.end());
}

// Trims only trailing spaces and returns an empty string when nothing matches. For example, "Arial
// " becomes "arial", then the alias "Liberation Sans", then "liberation sans", which yields the
// installed canonical name or an empty string.
std::string ResolveFontFamily(std::string_view utf8Name) {
    std::string key = Lower(utf8Name);
    while (!key.empty() && key.back() == ' ') {
        key.pop_back();
    }
    if (key.empty()) {
        return std::string();
    }
    const auto& installed = Installed();
    // A name with no alias is looked up among installed families as given.
    if (auto a = Aliases().find(key); a != Aliases().end()) {
        key = Lower(a->second);
    }
    auto it = installed.find(key);
    return it == installed.end() ? std::string() : it->second;
}

}  // namespace detail

// ---------------------------------------------------------------------------

FontFamily::FontFamily(std::string_view utf8Name) : requested_(utf8Name) {
    resolved_ = detail::ResolveFontFamily(utf8Name);
    // A family counts as available only when it, or its alias, is installed.
    available_ = !resolved_.empty();
}

FontFamily::FontFamily(WStringView name) : FontFamily(Utf16ToUtf8(name)) {}

FontFamily FontFamily::GenericSansSerif() {
    return FontFamily("sans-serif");
}

bool FontFamily::Exists(std::string_view utf8Name) {
    return !detail::ResolveFontFamily(utf8Name).empty();
}

Font::Font(const FontFamily& family, float emSize, FontStyle style, FontUnit unit)
    : family_(family), size_(emSize), style_(style), unit_(unit) {}

float Font::SizeInPixels() const {
    switch (unit_) {
        case FontUnit::Point:
            // Points convert at 96 pixels per inch, so 12 pt gives 16 px; every other unit is
            // returned as is.
            return size_ * 96.0f / 72.0f;
        case FontUnit::World:
        case FontUnit::Display:
        case FontUnit::Pixel:
        default:
            return size_;
    }
}

}  // namespace plat::ui
