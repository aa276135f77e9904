/*
 * Opens an address in a web browser by starting a program as a new process. It tries an optional
 * preferred browser from an App Paths registry entry, then the program registered to open .htm
 * files, then a plain shell open. ReadRegDefaultValue reads a key's default string into a fixed
 * 260-unit buffer. Each command line appends the address, quoted and escaped, to the program text.
 */
#include "mlc/uservideo/browser_launch.h"

#include <cstring>

#include "platform/codepage.h"
#include "platform/shell_execute.h"

namespace {

constexpr size_t kValueChars = 260;

std::u16string ReadDefault(plat::HKey root, const std::u16string& subKey) {
    char16_t value[kValueChars];
    // A missing key, a failed query or a non-string value all leave value empty, so callers treat
    // an empty result as not found.
    if (ReadRegDefaultValue(root, subKey, value) != 0) {
        return {};
    }
    return value;
}

// One create-process start of `commandLine`; handles are closed by the
// layer (nothing is inherited, no waiting).
bool StartCommand(const std::u16string& commandLine, plat::ShowCommand show) {
    plat::LaunchOptions options;
    options.commandLine = plat::Utf16ToAnsi(commandLine);
    options.show = show;
    return static_cast<bool>(plat::LaunchProcess(options));
}

std::u16string QuotedAddress(const std::u16string& address) {
    return u"\"" + plat::AnsiToUtf16(plat::EscapeQuotedArgument(plat::Utf16ToAnsi(address))) +
           u"\"";
}

}  // namespace

plat::LStatus ReadRegDefaultValue(plat::HKey root, const std::u16string& subKey, char16_t* out) {
    std::memset(out, 0, kValueChars * sizeof(char16_t));
    plat::HKey key;
    const plat::LStatus opened = plat::RegOpenKeyExW(root, subKey, plat::KEY_QUERY_VALUE, &key);
    if (opened != plat::ERROR_SUCCESS) {
        return opened;
    }
    char16_t buffer[kValueChars] = {};
    uint32_t type = 0;
    uint32_t size = sizeof(buffer);  // 259 characters and the terminator
    if (plat::RegQueryValueExW(key, u"", &type, buffer, &size) == plat::ERROR_SUCCESS &&
        (type == plat::REG_SZ || type == plat::REG_EXPAND_SZ)) {
        // The registry need not store a terminator, so the last unit is forced to zero.
        buffer[kValueChars - 1] = 0;
        std::memcpy(out, buffer, sizeof(buffer));
    }
    plat::RegCloseKey(key);
    return 0;
}

std::u16string CutBeforePlaceholder(const std::u16string& command) {
    // The quoted placeholder is tried first so that its opening quote is cut too: prog.exe -url
    // "%1" keeps only prog.exe -url and a trailing space, which the caller trims. Without a
    // placeholder the whole command is kept.
    size_t cut = command.find(u"\"%1\"");
    if (cut == std::u16string::npos) {
        cut = command.find(u"%1");
    }
    return cut == std::u16string::npos ? command : command.substr(0, cut);
}

BOOL OpenUrlInBrowser(const std::u16string& address, plat::ShowCommand show,
                      bool preferInternetExplorer) {
    if (preferInternetExplorer) {
        const std::u16string browser =
            ReadDefault(plat::HKEY_LOCAL_MACHINE,
                        u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE");
        if (!browser.empty() && StartCommand(browser + u" " + QuotedAddress(address), show)) {
            return TRUE;
        }
    }
    const std::u16string htmlClass = ReadDefault(plat::HKEY_CLASSES_ROOT, u".htm");
    if (!htmlClass.empty()) {
        const std::u16string command =
            ReadDefault(plat::HKEY_CLASSES_ROOT, htmlClass + u"\\shell\\open\\command");
        std::u16string program = CutBeforePlaceholder(command);
        while (!program.empty() && program.back() == u' ') {
            program.pop_back();
        }
        if (!program.empty() && StartCommand(program + u" " + QuotedAddress(address), show)) {
            return TRUE;
        }
    }
    // ShellExecute reports success with a value above 32.
    return plat::ShellExecuteA("open", plat::Utf16ToAnsi(address), "", "", show) > 32 ? TRUE
                                                                                      : FALSE;
}
