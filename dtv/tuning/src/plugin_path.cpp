/*
 * Derives the plug-in's path from the executable's path, converts a UTF-16 path to the loader's
 * narrow form through the platform conversions, and trims names; the three functions share no
 * state.
 */
#include "plugin_path.h"

#include "platform/codepage.h"
#include "platform/paths.h"

namespace airtuner {

std::optional<std::u16string> PluginPathFor(std::u16string_view executablePath) {
    if (executablePath.size() > kMaxExecutablePath) {
        return std::nullopt;
    }
    // For C:\App\host.exe the cut is the last backslash, giving C:\App\PlugIns\Tunerfeed.dll.
    const size_t cut = executablePath.rfind(u'\\');
    if (cut == std::u16string_view::npos) {
        return std::nullopt;
    }
    return std::u16string(executablePath.substr(0, cut)) + u"\\PlugIns\\Tunerfeed.dll";
}

std::string NarrowPath(std::u16string_view path) {
    return plat::ToNarrowPath(plat::Utf16ToUtf8(path));
}

std::u16string TrimmedName(std::u16string_view name) {
    const auto isSpace = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    };
    size_t begin = 0;
    size_t end = name.size();
    // Both loops stop once begin meets end, so an all-blank name yields an empty string.
    while (begin < end && isSpace(name[begin])) {
        ++begin;
    }
    while (end > begin && isSpace(name[end - 1])) {
        --end;
    }
    return std::u16string(name.substr(begin, end - begin));
}

}  // namespace airtuner
