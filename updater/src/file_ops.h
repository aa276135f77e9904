// File work shared by the copy, cache-copy and delete actions. Paths are in
// the local charset unless a function says otherwise; every function reports
// failures through its result and never throws.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text_string.h"
#include "updater/action_base.h"

// Appends every regular file below `folder` (depth first) as folder + "/" +
// name; 0, or -1 when the folder does not exist.
int32_t ListFilesRecursive(const CTextString& folder, std::vector<CTextString>& files);
// Copies one file over `destination` (created with its folders when
// missing): 0 copied, 1 failed. A destination that is the source itself is
// left alone and counts as copied; an existing destination keeps its mode.
int32_t CopyOneFile(const CTextString& source, const CTextString& destination);
// True when `path` names the same file as one of `excluded` (UTF-8).
bool IsExcluded(const CTextString& path, const std::vector<CTextString>& excluded);
// The paths (UTF-8) that exist: only they can match in IsExcluded.
std::vector<CTextString> ExistingPaths(const std::vector<CTextString>& paths);
// Copies a file, or every file below a folder, to `destination` (both
// UTF-8): 0 copied (or nothing to copy), 1 failed.
int32_t CopyPath(const CTextString& source, const CTextString& destination);
int32_t CopyFilePair(const FilePair& pair);
// 0 deleted, 1 failed, 2 neither file nor folder.
int32_t DeletePath(const CTextString& path);
// 0 folder, 1 regular file, 2 anything else or unreadable.
int32_t GetPathKind(const CTextString& path);
// The text after the last "/" or "\".
CTextString LastComponent(const CTextString& path);
