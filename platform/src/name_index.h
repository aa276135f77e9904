// The case-insensitive half of the path lookup: per folder, an index of its
// entry names folded to lower case (every letter, as text_case.h maps it),
// so that a name that does not exist with its exact spelling is looked up
// without reading the whole folder again.
//
// An index is valid while its folder keeps the device, inode and change time
// it was stamped with; any change to the folder (another process's too)
// moves the change time, and the next lookup reads the folder again. The
// layer's own creates, renames and removes update the index they touch and
// stamp it anew, so a program that fills a folder with new files reads it
// once. A change another process makes within the same clock tick as one of
// ours can go unseen until the folder changes again.
#pragma once

#include <optional>
#include <string>

namespace plat::detail {

// The entry of `folder` ("" is the current folder) equal to `component`
// ignoring case; nullopt when there is none or the folder cannot be read.
std::optional<std::string> FindEntryNoCase(const std::string& folder, const std::string& component);

// The layer made (or replaced) the entry `path` names, or removed it.
void NoteEntryCreated(const std::string& path);
void NoteEntryRemoved(const std::string& path);
// The layer renamed the entry `from` to `to`.
void NoteEntryMoved(const std::string& from, const std::string& to);

}  // namespace plat::detail
