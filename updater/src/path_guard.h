// Keeps paths that a descriptor names inside the folders they belong to: no
// ".." step, and no absolute path outside the path-macro roots.
#pragma once

#include <string_view>
#include <vector>

#include "common/text_string.h"

// True when a component of the path is "..".
bool HasParentStep(std::string_view path);
// True for "/x", "\x", "X:..." and "\\server\..." forms.
bool IsAbsolutePath(std::string_view path);
// True when `path` is one of `roots` or lies below one (both UTF-8; compared
// as written ignoring ASCII case, and as the native paths they map to).
bool IsInsideRoots(std::string_view path, const std::vector<CTextString>& roots);

// A path from a descriptor (UTF-8, macros expanded): no ".." step and, when
// absolute, inside the macro roots.
bool IsAllowedDescriptorPath(std::string_view path);
// A path that is to be joined to a folder: relative and without a ".." step.
bool IsAllowedRelativePath(std::string_view path);
// The program part of a command line: the text between the first pair of
// quotation marks when it begins with one, else up to the first blank.
CTextString ProgramOfCommandLine(std::string_view commandLine);

// Checks every entry of an action before it touches anything: true when all
// pass `allowed`; else logs the first refused one as "<className>::Process -
// Refused path outside its root = %s" and returns false.
bool AllEntriesAllowed(const std::vector<CTextString>& entries, const char* className,
                       bool (*allowed)(const CTextString& entry));
