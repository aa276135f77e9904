// The choosers of the playlists' "add files" and "add folder" commands.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/codepage.h"
#include "platform/ui/types.h"

// The open-file dialog's filter, pairs separated by "|" as the class
// library writes them.
extern const char16_t kPlaylistFileFilter[];

// Units of the open-file dialog's name buffer: room for a few thousand
// chosen names (a choice longer than that is refused, not cut).
inline constexpr uint32_t kPlaylistFileBufferUnits = 1u << 18;

// "a|b|c||" to the dialog's "a\0b\0c\0\0".
plat::WString FilterForDialog(const char16_t* filter);

// The paths of a dialog buffer: one path, or a folder followed by names
// ("folder\0name\0name\0\0").
std::vector<plat::WString> ChosenPaths(const char16_t* buffer, uint32_t units);

// The multi-select open-file dialog; the chosen paths, empty for Cancel.
std::vector<plat::WString> ChoosePlaylistFiles(plat::ui::Hwnd owner, const plat::WString& title);
// The folder browser; the chosen folder, empty for Cancel.
plat::WString ChoosePlaylistFolder(plat::ui::Hwnd owner, const plat::WString& title);
