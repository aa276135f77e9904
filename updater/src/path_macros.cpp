/*
 * Connects path-macro expansion and the macro root folders to the shared CAppPath instance.
 */
#include "path_macros.h"

#include "common/app_path.h"

CTextString ExpandPathMacros(const CTextString& text) {
    return CAppPath::GetInstance().ExpandMacros(text);
}

std::vector<CTextString> MacroRoots() {
    CAppPath& paths = CAppPath::GetInstance();
    std::vector<CTextString> roots = {paths.GetAppPath(), paths.GetCachePath(),
                                      paths.GetWindowsPath(), paths.GetSystemPath(),
                                      paths.GetUserdataPath()};
    // Folders that are not set come back empty and are dropped, so only set folders count as
    // roots.
    std::erase_if(roots, [](const CTextString& root) { return root.empty(); });
    return roots;
}
