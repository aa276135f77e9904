/*
 * Opens explorer.exe with "/select, " and the path, narrowed by Utf16ToAnsi, through
 * ShellExecuteA.
 */
#include "platform/file_browser.h"

#include "platform/shell_execute.h"

namespace plat {

void ShowFileInBrowser(WStringView path, ShowCommand show) {
    WString parameters = u"/select, ";
    parameters.append(path);
    ShellExecuteA("open", "explorer.exe", Utf16ToAnsi(parameters), "", show);
}

}  // namespace plat
