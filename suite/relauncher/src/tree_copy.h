// Copies a folder tree over another one, file by file, for the restart
// helper: the cache folder of a self-update onto the application folder.
#pragma once

#include <filesystem>
#include <vector>

struct TreeCopyOptions {
    std::filesystem::path source;
    std::filesystem::path target;
    // Files never copied (full source paths, compared component by component).
    std::vector<std::filesystem::path> skip;
};

enum class TreeCopyResult {
    Copied,         // every file copied (or nothing to copy)
    SourceMissing,  // no source folder: nothing done
    Failed,         // stopped at the first file-system error; earlier copies stay
};

// Creates missing target folders, replaces existing files, ignores entries
// that are neither folders nor regular files.
TreeCopyResult CopyTree(const TreeCopyOptions& options);
