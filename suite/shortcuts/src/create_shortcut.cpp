#include "create_shortcut.h"

#include <memory>

#include "platform/codepage.h"
#include "platform/com/apartment.h"
#include "platform/com/shell_link.h"

namespace {

plat::HResult FillAndSave(plat::ShellLink& link, const std::string& shortcutPath,
                          const std::string& target, const std::string& folder) {
    for (const plat::HResult hr :
         {link.SetDescriptionA(folder), link.SetPathA(target), link.SetWorkingDirectoryA(folder)}) {
        if (plat::Failed(hr)) {
            return hr;
        }
    }
    const plat::WString file = plat::AnsiToUtf16(shortcutPath);
    if (file.size() + 1 > kMaxShortcutPath) {
        return plat::HResultFromWin32(plat::ERROR_FILENAME_EXCED_RANGE);
    }
    return link.Save(file, true);
}

}  // namespace

plat::HResult CreateShortcut(const std::string& shortcutPath, const std::string& target,
                             const std::string& folder) {
    plat::HResult hr = plat::com::CoInitialize();
    if (plat::Failed(hr)) {
        return hr;
    }
    std::unique_ptr<plat::ShellLink> link;
    hr = plat::CreateShellLink(&link);
    if (plat::Succeeded(hr)) {
        hr = FillAndSave(*link, shortcutPath, target, folder);
        link.reset();
    }
    plat::com::CoUninitialize();
    return hr;
}
