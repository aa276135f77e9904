// The common file dialogs: the open/save file dialog and the folder browser,
// real modal dialogs of the dialog manager that list a folder (folders,
// then the files the current filter matches). The file dialog's name edit
// takes one name or several quoted names ("a.mp3" "b.mp3"). Paths are given
// and returned in the Windows form the suite's callers use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/ui/types.h"

namespace plat::ui {

inline constexpr uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr uint32_t OFN_HIDEREADONLY = 0x00000004;
inline constexpr uint32_t OFN_NOCHANGEDIR = 0x00000008;
inline constexpr uint32_t OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr uint32_t OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr uint32_t OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr uint32_t OFN_EXPLORER = 0x00080000;

// CommDlgExtendedError: the chosen names did not fit the caller's buffer.
inline constexpr uint32_t FNERR_BUFFERTOOSMALL = 0x3003;

// Control ids of the file dialog (for tests and the modal hook).
inline constexpr int kFileDialogList = 1120;
inline constexpr int kFileDialogName = 1152;
inline constexpr int kFileDialogFolder = 1091;

struct OpenFileName {
    Hwnd owner;
    // Pairs of display name and patterns, each ended by a zero unit, the
    // list ended by another ("Media\0*.mp3;*.wav\0All\0*.*\0\0").
    const char16_t* filter = nullptr;
    uint32_t filterIndex = 1;  // 1-based; 0 counts as 1
    // The caller's buffer: in, an initial name; out, the chosen path, or
    // with OFN_ALLOWMULTISELECT and several names "folder\0name\0name\0\0".
    char16_t* file = nullptr;
    uint32_t maxFile = 0;  // units in `file`
    const char16_t* initialDir = nullptr;
    const char16_t* title = nullptr;
    uint32_t flags = 0;
    uint16_t fileOffset = 0;  // where the (first) name starts in `file`
};

// True when the user chose; false for Cancel, for a dialog that could not
// be made, and for names too long for the buffer (CommDlgExtendedError then
// says FNERR_BUFFERTOOSMALL).
bool GetOpenFileName(OpenFileName* ofn);
bool GetSaveFileName(OpenFileName* ofn);
uint32_t CommDlgExtendedError();

// The folder browser.
inline constexpr uint32_t BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr uint32_t BIF_NEWDIALOGSTYLE = 0x0040;
inline constexpr int kFolderBrowserList = 1120;

// An item id list: here a checked handle of one folder path.
using ItemIdList = uintptr_t;

struct BrowseInfo {
    Hwnd owner;
    ItemIdList root = 0;              // 0: the file system's root
    char16_t* displayName = nullptr;  // out: the chosen folder's name (MAX_PATH)
    const char16_t* title = nullptr;  // text above the list
    uint32_t flags = 0;
    const char16_t* initialDir = nullptr;  // where the list starts (our extension)
};

// The chosen folder, or 0 for Cancel. Free it with CoTaskMemFreeIdList.
ItemIdList SHBrowseForFolder(BrowseInfo* info);
// Copies the folder's path (MAX_PATH units at most, with the terminator);
// false for a bad list or a path that does not fit.
bool SHGetPathFromIDList(ItemIdList list, char16_t* path);
void CoTaskMemFreeIdList(ItemIdList list);

}  // namespace plat::ui
