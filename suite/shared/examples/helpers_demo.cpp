// helpers_demo: the installation helpers' part of the demo (test equipment).
//
//   helpers_demo setup APP FOLDER   a user's machine before the helpers run:
//                                   the Run value names the old Vextora.exe,
//                                   two shortcuts on the desktop and in the
//                                   Start menu (folders named by Shell Folders
//                                   below FOLDER) point at it, the vendor's
//                                   player files lie in APP's player folder
//   helpers_demo show APP FOLDER    prints the Run values, the shortcuts'
//                                   targets and the player package's
//                                   class-root keys, as the helpers left them
// APP is the application folder; everything lives in the registry and
// folders of VXT_ROOT.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/com/apartment.h"
#include "platform/com/shell_link.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace {

// Setup writes a Vextora value and an unrelated Notes value here under HKLM, and Show prints both
// back.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kUserFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kPlayerFolder = "system/players/tunedeck";

// Each Place names a Shell Folders value under HKCU, the folder below FOLDER that value is set to,
// and the shortcut below that folder. The Programs shortcut lies in a subfolder with a non-ASCII
// name.
struct Place {
    const char* value;     // the Shell Folders value
    const char* folder;    // below FOLDER
    const char* shortcut;  // below that folder
};
const Place kPlaces[] = {
    {"Desktop", "desktop", "Vextora.lnk"},
    {"Programs", "programs", "Vextora媒体中心/Vextora.lnk"},
};

// The same six keys the registrar writes; Show prints each default value.
const char* const kClassRoots[] = {"Zorbiant.QMX",  "Zorbiant.Dorvane", "Zorbiant.Halvort",
                                   "zorbiantlive2", "zorbiantlive3",    "zorbiantsembrix"};

// Registry values and shortcut targets get the form ToWindowsPathUtf8 gives, not the native path.
std::string Windows(const fs::path& path) {
    return plat::ToWindowsPathUtf8(path.string());
}

// The key is created when missing, and the value is stored as REG_SZ. Its size counts UTF-16 bytes
// with the terminating zero, so "ab" takes (2 + 1) * 2 = 6.
bool SetText(plat::HKey root, const std::string& key, const std::string& name,
             const std::string& utf8) {
    plat::HKey opened;
    if (plat::RegCreateKeyExW(root, plat::Utf8ToUtf16(key), plat::KEY_ALL_ACCESS, &opened) !=
        plat::ERROR_SUCCESS) {
        return false;
    }
    const plat::WString text = plat::Utf8ToUtf16(utf8);
    const bool set =
        plat::RegSetValueExW(opened, plat::Utf8ToUtf16(name), plat::REG_SZ, text.c_str(),
                             static_cast<uint32_t>((text.size() + 1) * 2)) == plat::ERROR_SUCCESS;
    plat::RegCloseKey(opened);
    return set;
}

// A text value read through the wide call; "(none)" when absent.
std::string GetText(plat::HKey root, const std::string& key, const std::string& name) {
    plat::HKey opened;
    if (plat::RegOpenKeyExW(root, plat::Utf8ToUtf16(key), plat::KEY_READ, &opened) !=
        plat::ERROR_SUCCESS) {
        return "(none)";
    }
    std::vector<char16_t> data(2048, u'\0');
    uint32_t type = 0;
    // The size offered leaves out the buffer's last unit (4094 bytes of 4096), so the zero-filled
    // buffer always ends in a zero, even for a value stored without one. A value too large fails
    // the read and prints "(none)".
    uint32_t size = static_cast<uint32_t>(data.size() * 2 - 2);
    const bool read = plat::RegQueryValueExW(opened, plat::Utf8ToUtf16(name), &type, data.data(),
                                             &size) == plat::ERROR_SUCCESS;
    plat::RegCloseKey(opened);
    if (!read) {
        return "(none)";
    }
    // The text stops at its first zero, so a stored terminator never reaches the output.
    return plat::Utf16ToUtf8(plat::WString(data.data()));
}

// Errors from create_directories are ignored; the result rests only on the three shell-link calls.
bool WriteLink(const fs::path& file, const std::string& target) {
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    std::unique_ptr<plat::ShellLink> link;
    return plat::CreateShellLink(&link) == plat::S_OK &&
           link->SetPathW(plat::Utf8ToUtf16(target)) == plat::S_OK &&
           link->Save(plat::Utf8ToUtf16(file.string()), true) == plat::S_OK;
}

// Prints "(no shortcut)" when the link object cannot be made or the file cannot be loaded.
std::string LinkTarget(const fs::path& file) {
    std::unique_ptr<plat::ShellLink> link;
    if (plat::CreateShellLink(&link) != plat::S_OK ||
        link->Load(plat::Utf8ToUtf16(file.string())) != plat::S_OK) {
        return "(no shortcut)";
    }
    return plat::Utf16ToUtf8(link->path());
}

int Setup(const fs::path& app, const fs::path& folder) {
    // Each later step is written as call && ok. The call then runs even after an earlier failure,
    // and the step still records it.
    bool ok = SetText(plat::HKEY_LOCAL_MACHINE, kRunKey, "Vextora", Windows(app / "Vextora.exe"));
    ok = SetText(plat::HKEY_LOCAL_MACHINE, kRunKey, "Notes", "C:\\Tools\\notes.exe") && ok;
    for (const Place& place : kPlaces) {
        const fs::path where = folder / place.folder;
        ok = SetText(plat::HKEY_CURRENT_USER, kUserFolders, place.value, Windows(where)) && ok;
        // Both shortcuts point at C:\Old\Vextora.exe, a target that differs from APP's
        // Vextora.exe.
        ok = WriteLink(where / fs::u8path(place.shortcut), "C:\\Old\\Vextora.exe") && ok;
    }
    std::error_code error;
    // A failure here is ignored; the copies below then fail, and setup returns 1.
    fs::create_directories(app / kPlayerFolder, error);
    for (const char* file :
         {"Tessaly.ocx", "Vireon.dll", "deroz.dll", "qmx.dll", "Ulbreck.dll", "orvimage.dll"}) {
        ok = fs::copy_file(fs::path(VENDOR_PLAYER_DIR) / file, app / kPlayerFolder / file,
                           fs::copy_options::overwrite_existing, error) &&
             ok;
    }
    if (!ok) {
        std::cerr << "helpers_demo: the setup failed\n";
    }
    return ok ? 0 : 1;
}

// Everything is read back through the wide calls. Missing values show as "(none)", and Show always
// returns 0.
int Show(const fs::path& folder) {
    std::cout << "Run values (HKLM\\" << kRunKey << "):\n"
              << "  Vextora = " << GetText(plat::HKEY_LOCAL_MACHINE, kRunKey, "Vextora") << "\n"
              << "  Notes   = " << GetText(plat::HKEY_LOCAL_MACHINE, kRunKey, "Notes") << "\n"
              << "Shortcuts:\n";
    for (const Place& place : kPlaces) {
        std::cout << "  " << place.value << "/" << place.shortcut << " -> "
                  << LinkTarget(folder / place.folder / fs::u8path(place.shortcut)) << "\n";
    }
    std::cout << "Class-root keys of the player package (HKCR\\NAME, default value):\n";
    for (const char* name : kClassRoots) {
        std::cout << "  " << name << " = "
                  << GetText(plat::HKEY_CLASSES_ROOT, std::string(name), "") << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Anything other than exactly three arguments prints the usage and gives code 2.
    if (argc != 4) {
        std::cerr << "usage: helpers_demo setup|show APP FOLDER\n";
        return 2;
    }
    // COM is needed for the shell-link calls. If it cannot start, nothing is done and the code is
    // 1.
    if (plat::com::CoInitialize() != plat::S_OK) {
        return 1;
    }
    const std::string verb = argv[1];
    // Arguments are read as UTF-8 and made absolute against the current folder.
    const fs::path app = fs::absolute(fs::u8path(argv[2]));
    const fs::path folder = fs::absolute(fs::u8path(argv[3]));
    // An unknown verb prints no usage but also returns 2, after COM is released.
    const int code = verb == "setup" ? Setup(app, folder) : verb == "show" ? Show(folder) : 2;
    plat::com::CoUninitialize();
    return code;
}
