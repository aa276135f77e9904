/*
 * Opens a clicked address. Open first tries a browser named in a settings file, then falls back to
 * OpenLink. OpenLink hands gargv links to the game client. Otherwise it tries, in order, the
 * default browser when it is iexplore.exe, an installed iexplore.exe, the one under the Program
 * Files folder, and the .htm handler, whose last resort is the shell's open verb. Each path first
 * filters the address through WebAddressToOpen and gives up on an empty result.
 */
#include "url_opener.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "platform/shell_execute.h"
#include "registry_value.h"
#include "settings_tools.h"
#include "web_address.h"

namespace glintcast {
namespace {

constexpr uint32_t kMaxPath = 260;
constexpr char kAppPathsIe[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";

// ASCII only: bytes above 127 in the local charset are never changed.
std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; });
    return text;
}

// Trims spaces only, not tabs; text of only spaces becomes empty.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The default value of `root\path` through the registry value class.
bool ReadDefault(const char* path, plat::HKey root, std::string* text) {
    RegistryValueData data;
    // The empty sub-key and value name read the key's default value, which must be text.
    if (!CRegistryValue(path, root).Read("", "", &data) || data.kind != RegistryValueData::kText) {
        return false;
    }
    *text = data.data;
    return true;
}

// The default value of a classes-root key read into 260 bytes; a value that
// does not fit or cannot be read is empty.
std::string ReadClassDefault(const std::string& path) {
    plat::HKey key;
    if (plat::RegOpenKeyExA(plat::HKEY_CLASSES_ROOT, path, plat::KEY_QUERY_VALUE, &key) !=
        plat::ERROR_SUCCESS) {
        return {};
    }
    char buffer[kMaxPath] = {};
    uint32_t type = 0;
    uint32_t size = sizeof(buffer);
    const bool read =
        plat::RegQueryValueExA(key, "", &type, buffer, &size) == plat::ERROR_SUCCESS &&
        (type == plat::REG_SZ || type == plat::REG_EXPAND_SZ);
    plat::RegCloseKey(key);
    return read ? std::string(buffer) : std::string();
}

// `program`, when given, is the executable, and the command line is passed as is.
bool Start(const std::string& commandLine, const std::string& program = {}) {
    plat::LaunchOptions options;
    options.commandLine = commandLine;
    options.program = program;
    options.show = plat::ShowCommand::ShowNormal;
    return static_cast<bool>(plat::LaunchProcess(options));
}

bool ShellOpen(const std::string& file, const std::string& parameters, plat::ShowCommand show) {
    // ShellExecute reports success with values above 32.
    return plat::ShellExecuteA("open", file, parameters, "", show) > 32;
}

std::string Quoted(const char* address) {
    // The escaped address in quotes stays one argument even with spaces in it.
    return "\"" + plat::EscapeQuotedArgument(address) + "\"";
}

}  // namespace

void CUrlOpener::Open() {
    if (!OpenWithPreferredBrowser(m_address.c_str(), plat::ShowCommand::ShowNormal)) {
        OpenLink(m_address.c_str());
    }
}

bool CUrlOpener::OpenWithPreferredBrowser(const char* clicked, plat::ShowCommand show) {
    const std::string web = WebAddressToOpen(clicked);
    if (web.empty()) {
        return false;
    }
    const char* address = web.c_str();
    char browser[kMaxPath] = {};
    // Reads the "ph" key of the "config" section into 260 bytes. An empty, missing or folder path
    // gives false, so Open falls back to OpenLink.
    GetProfileStringEx("config", "ph", "", browser, sizeof(browser), "qorstane.ini");
    if (browser[0] == '\0' || !plat::fs::Exists(browser) || plat::fs::IsDirectory(browser)) {
        return false;
    }
    // The command-line launch comes first; if it fails, the shell opens the same program with the
    // quoted address.
    if (Start(std::string(browser) + " " + Quoted(address))) {
        return true;
    }
    return ShellOpen(browser, plat::QuoteArgument(address), show);
}

void CUrlOpener::OpenLink(const char* clicked) {
    const std::string web = WebAddressToOpen(clicked);
    if (web.empty()) {
        return;
    }
    const char* address = web.c_str();
    // A started game client ends the search; nothing else is tried.
    if (OpenGameLink(address)) {
        return;
    }
    const auto normal = plat::ShowCommand::ShowNormal;
    // A browser choice runs only when the one before it does not apply, and the .htm handler is
    // each choice's fallback.
    if (IsIEDefaultBrowser()) {
        if (!ShellOpen(address, "-new", normal)) {
            OpenWithHtmHandler(address, normal);
        }
        return;
    }
    if (IsIEInstalled()) {
        if (!ShellOpen("IEXPLORE.EXE", "-new " + Quoted(address), normal)) {
            OpenWithHtmHandler(address, normal);
        }
        return;
    }
    const std::string programFiles = plat::GetProgramFilesFolderA();
    const std::string path =
        programFiles.empty() ? std::string() : programFiles + "\\Internet Explorer\\iexplore.exe";
    const auto program = path.empty() ? std::nullopt : plat::fs::Stat(path);
    if (!program || program->isDirectory) {
        OpenWithHtmHandler(address, normal);
        return;
    }
    Start("\"" + path + "\" -new " + plat::QuoteArgument(address));
}

bool OpenGameLink(const char* address) {
    const std::string text = address != nullptr ? address : "";
    size_t found = text.find("&gargv=");
    if (found == std::string::npos) {
        found = text.find("?gargv=");
    }
    if (found == std::string::npos) {
        return false;
    }
    const size_t start = found + 7;
    const size_t end = text.find('&', start);
    const std::string argument =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (argument.empty()) {
        return false;
    }
    const std::string commandLine = plat::QuoteArgument("rozaruz://" + argument);
    char configured[kMaxPath] = {};
    GetProfileStringEx("gamepath", "PATH", "", configured, sizeof(configured), "rvnetwork.ini");
    // A path in the settings file wins over the installed location.
    const std::string client =
        configured[0] != '\0' ? std::string(configured) : GetGameClientPath();
    // Without a client the link's first word would choose the program.
    if (client.empty()) {
        return false;
    }
    return Start(commandLine, client);
}

std::string GetGameClientPath() {
    // Converted because the key name holds non-ASCII text and the registry calls take the local
    // charset.
    const std::string key =
        plat::Utf8ToAnsi("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ORV游戏_is1");
    RegistryValueData data;
    // Empty locations and those of 260 characters or more give no client.
    if (!CRegistryValue(key.c_str(), plat::HKEY_LOCAL_MACHINE).Read("", "InstallLocation", &data) ||
        data.kind != RegistryValueData::kText || data.data[0] == '\0' ||
        std::strlen(data.data) >= kMaxPath) {
        return {};
    }
    return std::string(data.data) + "\\rozaruz.exe";
}

bool IsIEDefaultBrowser() {
    std::string verb;
    // A missing verb counts as open; only another verb rules iexplore.exe out.
    if (ReadDefault("http\\shell", plat::HKEY_CLASSES_ROOT, &verb) &&
        LowerAscii(Trim(verb)) != "open") {
        return false;
    }
    std::string command;
    if (ReadDefault("http\\shell\\open\\command", plat::HKEY_CLASSES_ROOT, &command)) {
        return LowerAscii(Trim(command)).find("iexplore.exe") != std::string::npos;
    }
    return false;
}

bool IsIEInstalled() {
    std::string path;
    return ReadDefault(kAppPathsIe, plat::HKEY_LOCAL_MACHINE, &path) &&
           LowerAscii(Trim(path)).find("iexplore.exe") != std::string::npos;
}

bool OpenWithHtmHandler(const char* address, plat::ShowCommand show) {
    const std::string progId = ReadClassDefault(".htm");
    const std::string command =
        progId.empty() ? std::string() : ReadClassDefault(progId + "\\shell\\open\\command");
    if (!command.empty()) {
        // Cuts the handler's command before the quoted or bare %1, drops trailing spaces and
        // appends the quoted address. Example: "b.exe" -nohome "%1" becomes "b.exe" -nohome
        // followed by the quoted address. Without a %1, npos keeps the whole command and the
        // address goes at its end.
        size_t cut = command.find("\"%1\"");
        if (cut == std::string::npos) {
            cut = command.find("%1");
        }
        std::string line = command.substr(0, cut);
        line.erase(line.find_last_not_of(' ') + 1);
        line += " " + plat::QuoteArgument(address);
        if (Start(line)) {
            return true;
        }
    }
    // Last resort: the shell opens the address with its default handler.
    return ShellOpen(address, "", show);
}

}  // namespace glintcast
