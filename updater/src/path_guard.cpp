/*
 * Decides whether a descriptor path may be used. A path with any ".." component is refused, a
 * relative path is accepted, and an absolute path is accepted only at or below one of the macro
 * roots. Containment is tested twice: on the text as written, with separators unified and case
 * ignored, and on the native paths both map to, with case kept. Either match is enough.
 * AllEntriesAllowed applies one such test to every entry of an action before the action starts.
 */
#include "path_guard.h"

#include <cctype>

#include "common/log.h"
#include "path_macros.h"
#include "platform/paths.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Separators unified to "/", runs thinned, no trailing "/".
std::string Canonical(std::string_view path) {
    // Example: "C:\\App\\\\bin\\" becomes "C:/App/bin".
    std::string out;
    for (char c : path) {
        if (IsSeparator(c)) {
            if (out.empty() || out.back() != '/') {
                out += '/';
            }
        } else {
            out += c;
        }
    }
    // A lone "/" is kept, so the root "/" does not become empty.
    while (out.size() > 1 && out.back() == '/') {
        out.pop_back();
    }
    return out;
}

bool StartsWithFolder(std::string_view path, std::string_view root, bool ignoreCase) {
    // An empty root matches nothing.
    if (root.empty() || path.size() < root.size()) {
        return false;
    }
    for (size_t i = 0; i < root.size(); ++i) {
        const unsigned char a = static_cast<unsigned char>(path[i]);
        const unsigned char b = static_cast<unsigned char>(root[i]);
        // Case folding uses std::tolower under the current C locale.
        if (ignoreCase ? std::tolower(a) != std::tolower(b) : a != b) {
            return false;
        }
    }
    // A match must end at a component boundary: "C:/App" matches "C:/App" and "C:/App/x" but not
    // "C:/Apps". For the root "/", the root's own trailing "/" is the boundary.
    return path.size() == root.size() || path[root.size()] == '/' || root.back() == '/';
}

}  // namespace

bool HasParentStep(std::string_view path) {
    size_t start = 0;
    // Using `<=` lets the loop see the last component, so both "a/.." and "..\\a" are caught,
    // while "a/..b" is not.
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        if (path.substr(start, end - start) == "..") {
            return true;
        }
        // After the last component `end` equals the size, so `start` passes it and the loop ends.
        start = end + 1;
    }
    return false;
}

bool IsAbsolutePath(std::string_view path) {
    if (!path.empty() && IsSeparator(path[0])) {
        return true;
    }
    // "C:x" counts as absolute even without a separator, so a drive-relative path must also lie
    // inside a root.
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool IsInsideRoots(std::string_view path, const std::vector<CTextString>& roots) {
    const std::string written = Canonical(path);
    // When either native mapping fails, only the written-form comparison can match.
    const auto native = plat::ToNativePathUtf8(path);
    for (const CTextString& root : roots) {
        if (StartsWithFolder(written, Canonical(root), true)) {
            return true;
        }
        const auto nativeRoot = plat::ToNativePathUtf8(root);
        if (native && nativeRoot &&
            StartsWithFolder(Canonical(*native), Canonical(*nativeRoot), false)) {
            return true;
        }
    }
    return false;
}

bool IsAllowedDescriptorPath(std::string_view path) {
    if (HasParentStep(path)) {
        return false;
    }
    // A relative path passes without any root test.
    return !IsAbsolutePath(path) || IsInsideRoots(path, MacroRoots());
}

bool IsAllowedRelativePath(std::string_view path) {
    // Stricter than the descriptor test: every absolute path is refused, even one inside a root.
    return !HasParentStep(path) && !IsAbsolutePath(path);
}

// Only spaces are skipped at the start, not tabs. Example: "  \"C:/P F/a.exe\" -x" gives "C:/P
// F/a.exe", and "a.exe -x" gives "a.exe".
CTextString ProgramOfCommandLine(std::string_view commandLine) {
    size_t begin = 0;
    while (begin < commandLine.size() && commandLine[begin] == ' ') {
        ++begin;
    }
    std::string_view rest = commandLine.substr(begin);
    if (!rest.empty() && rest[0] == '"') {
        const size_t close = rest.find('"', 1);
        // Without a closing quotation mark, the program is everything after the opening one.
        return CTextString(
            rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    return CTextString(rest.substr(0, rest.find(' ')));
}

bool AllEntriesAllowed(const std::vector<CTextString>& entries, const char* className,
                       bool (*allowed)(const CTextString& entry)) {
    for (const CTextString& entry : entries) {
        // The check stops at the first refused entry, so later refused entries are not logged.
        if (!allowed(entry)) {
            WriteLog(LOG_ERROR, "%s::Process - Refused path outside its root = %s", className,
                     entry.c_str());
            return false;
        }
    }
    return true;
}
