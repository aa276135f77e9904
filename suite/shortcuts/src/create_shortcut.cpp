/*
 * Writes one shell link, setting its description, target and working folder before saving it, all
 * inside its own COM initialization. CreateShortcut opens COM, creates the link and hands it to
 * FillAndSave, then releases the link before closing COM.
 */
#include "create_shortcut.h"

#include <memory>

#include "platform/com/apartment.h"
#include "platform/com/shell_link.h"

namespace {

plat::HResult FillAndSave(plat::ShellLink& link, plat::WStringView shortcutPath,
                          plat::WStringView target, plat::WStringView folder) {
    // All three setters run while the list is built, in order, before any result is checked; the
    // first failure found is returned.
    for (const plat::HResult hr :
         {link.SetDescriptionW(folder), link.SetPathW(target), link.SetWorkingDirectoryW(folder)}) {
        if (plat::Failed(hr)) {
            return hr;
        }
    }
    // The +1 counts the terminator: 259 units fit, 260 do not.
    if (shortcutPath.size() + 1 > kMaxShortcutPath) {
        return plat::HResultFromWin32(plat::ERROR_FILENAME_EXCED_RANGE);
    }
    return link.Save(shortcutPath, true);
}

}  // namespace

plat::HResult CreateShortcut(plat::WStringView shortcutPath, plat::WStringView target,
                             plat::WStringView folder) {
    plat::HResult hr = plat::com::CoInitialize();
    if (plat::Failed(hr)) {
        return hr;
    }
    std::unique_ptr<plat::ShellLink> link;
    hr = plat::CreateShellLink(&link);
    if (plat::Succeeded(hr)) {
        hr = FillAndSave(*link, shortcutPath, target, folder);
        // The link is released before COM is uninitialized below.
        link.reset();
    }
    plat::com::CoUninitialize();
    return hr;
}
