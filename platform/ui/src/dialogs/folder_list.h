// The list of a common dialog: one folder's sub-folders, then the files its
// patterns match, with single or multiple selection. A child window of class
// "VxtFolderList"; it tells its parent WM_COMMAND with LBN_SELCHANGE when
// the selection changes and LBN_DBLCLK on a double click.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/types.h"

namespace plat::ui::detail {

inline constexpr uint16_t LBN_SELCHANGE = 1;
inline constexpr uint16_t LBN_DBLCLK = 2;

struct FolderEntry {
    std::string name;  // UTF-8
    bool folder = false;
    bool selected = false;
};

inline constexpr const char* kFolderListClass = "VxtFolderList";
void RegisterFolderListClass();

// Lists `nativeFolder` (".." first unless it is the root). Patterns are
// "*.ext" or "*.*" / "*"; empty: folders only.
bool FillFolderList(Hwnd list, const std::string& nativeFolder,
                    const std::vector<std::string>& patterns, bool multiSelect);
std::vector<FolderEntry> FolderListEntries(Hwnd list);
// The entry under the last click or key.
int FolderListCurrent(Hwnd list);
// Selects an entry by name (tests and the name edit); false when absent.
bool SelectFolderEntry(Hwnd list, const std::string& name, bool add);

// Native path joining and the parent of a folder.
std::string JoinNative(const std::string& folder, const std::string& name);
std::string ParentNative(const std::string& folder);

}  // namespace plat::ui::detail
