/*
 * Reads a type library description kept as text in a resource of the library, and registers or
 * unregisters it under HKEY_CLASSES_ROOT. Each line starts with a kind. A library line gives the
 * library id, a major.minor version, a decimal LCID, a help string and a help file. Dispinterface
 * and coclass lines give an id, a name and a help string. Lines starting with '#' and blank lines
 * are skipped, and any other kind rejects the whole text. LoadTypeLibInfo finds and parses the
 * resource, RegisterTypeLibFromModule writes the TypeLib and Interface keys from the result, and
 * UnRegisterTypeLib removes them.
 */
#include "platform/com/type_library.h"

#include <cstdlib>
#include <sstream>

#include "platform/library.h"
#include "platform/module_resources.h"
#include "platform/paths.h"
#include "registry_text.h"

namespace plat::com {
namespace {

// Written as ProxyStubClsid and ProxyStubClsid32 for every registered dispinterface.
constexpr char16_t kDispatchMarshaller[] = u"{00020420-0000-0000-C000-000000000046}";

// Next blank-separated word, or a "quoted text" without its quotes.
std::optional<std::string> NextField(std::string_view& line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    if (line.empty()) {
        return std::nullopt;
    }
    // A quote with no closing quote yields no field, which callers treat as a missing field; "two
    // words" next gives two words and leaves the rest of the line.
    if (line.front() == '"') {
        const size_t end = line.find('"', 1);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        std::string text(line.substr(1, end - 1));
        line.remove_prefix(end + 1);
        return text;
    }
    // A bare word runs to the next blank or tab, or to the end of the line.
    const size_t end = line.find_first_of(" \t");
    std::string word(line.substr(0, end));
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return word;
}

// Reads id, name and help in that order; the id must parse as a GUID, and any text after the third
// field is ignored.
std::optional<TypeLibItem> ParseItem(std::string_view rest) {
    const auto id = NextField(rest);
    const auto name = NextField(rest);
    const auto help = NextField(rest);
    const auto guid = id ? ParseGuid(*id) : std::nullopt;
    if (!guid || !name || !help) {
        return std::nullopt;
    }
    return TypeLibItem{*guid, *name, *help};
}

WString Wide(std::string_view text) {
    return Utf8ToUtf16(text);
}

WString VersionText(const TypeLibInfo& info) {
    return Wide(std::to_string(info.major) + "." + std::to_string(info.minor));
}

// LCIDs are written in hexadecimal without a prefix: 1033 becomes "409".
WString LcidText(uint32_t lcid) {
    std::ostringstream hex;
    hex << std::hex << lcid;
    return Wide(hex.str());
}

// When VXT_TYPELIB_REGISTRATION is exactly "fail", registration returns TYPE_E_REGISTRYACCESS
// before writing any key.
bool RegistrationRefused() {
    const char* setting = std::getenv("VXT_TYPELIB_REGISTRATION");
    return setting != nullptr && std::string_view(setting) == "fail";
}

}  // namespace

// A library line may appear anywhere, and a later one replaces an earlier one's values; without
// any library line the text is rejected.
std::optional<TypeLibInfo> ParseTypeLibText(std::string_view text) {
    TypeLibInfo info;
    bool haveLibrary = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Handles both LF and CRLF endings; the last line needs no newline.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::string_view rest = line;
        const auto kind = NextField(rest);
        // A line whose first field starts with '#' is a comment, and a blank line has no first
        // field at all.
        if (!kind || kind->front() == '#') {
            continue;
        }
        if (*kind == "library") {
            const auto id = NextField(rest);
            const auto version = NextField(rest);
            const auto lcid = NextField(rest);
            const auto help = NextField(rest);
            const auto file = NextField(rest);
            const auto guid = id ? ParseGuid(*id) : std::nullopt;
            unsigned major = 0;
            unsigned minor = 0;
            char dot = 0;
            // The version must read as number, dot, number, each at most 0xffff: "1.0" gives major
            // 1 and minor 0, while "1" and "1,0" are rejected.
            std::istringstream versionIn(version.value_or(""));
            if (!guid || !lcid || !help || !file || !(versionIn >> major >> dot >> minor) ||
                dot != '.' || major > 0xffff || minor > 0xffff) {
                return std::nullopt;
            }
            char* lcidEnd = nullptr;
            // The LCID must be decimal digits up to the field's end, so "1033" passes and "0x409"
            // fails at the x.
            const unsigned long lcidValue = std::strtoul(lcid->c_str(), &lcidEnd, 10);
            if (lcidEnd == lcid->c_str() || *lcidEnd != '\0') {
                return std::nullopt;
            }
            info.libId = *guid;
            info.major = static_cast<uint16_t>(major);
            info.minor = static_cast<uint16_t>(minor);
            info.lcid = static_cast<uint32_t>(lcidValue);
            info.helpString = *help;
            info.helpFile = *file;
            haveLibrary = true;
        } else if (*kind == "dispinterface" || *kind == "coclass") {
            const auto item = ParseItem(rest);
            if (!item) {
                return std::nullopt;
            }
            (*kind == "coclass" ? info.coClasses : info.dispInterfaces).push_back(*item);
        } else {
            return std::nullopt;
        }
    }
    if (!haveLibrary) {
        return std::nullopt;
    }
    return info;
}

std::optional<TypeLibInfo> LoadTypeLibInfo(const void* anyAddressInLibrary, uint16_t id) {
    const HMODULE module = ModuleOfAddress(anyAddressInLibrary);
    const WString type = Wide(kTypeLibResourceType);
    // Looks up the resource by integer id under the type kTypeLibResourceType, in the module that
    // contains the given address.
    const HRSRC resource = FindResourceW(module, MakeIntResource(id), type.c_str());
    if (resource == nullptr) {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    if (bytes == nullptr) {
        return std::nullopt;
    }
    // The resource size bounds the text, so it need not end in a null.
    return ParseTypeLibText(std::string_view(bytes, SizeofResource(module, resource)));
}

HResult RegisterTypeLibFromModule(const void* anyAddressInLibrary, uint16_t id) {
    const auto info = LoadTypeLibInfo(anyAddressInLibrary, id);
    const std::string native = ModulePathOfAddress(anyAddressInLibrary);
    if (!info || native.empty()) {
        return TYPE_E_CANTLOADLIBRARY;
    }
    if (RegistrationRefused()) {
        return TYPE_E_REGISTRYACCESS;
    }
    const WString path = ToWindowsPathW(native);
    // The help folder is the path up to its last backslash: C:\app\lib.dll gives C:\app, and a
    // path with no backslash is used whole.
    const WString folder = path.substr(0, path.rfind(u'\\'));
    const WString libId = Wide(GuidToString(info->libId));
    const WString version = VersionText(*info);
    // Keys live under TypeLib\{libid}\major.minor, for example ...\1.0; the file path goes under
    // the hex LCID's win32 subkey.
    const WString key = u"TypeLib\\" + libId + u"\\" + version;
    bool ok =
        detail::WriteText(HKEY_CLASSES_ROOT, key, u"", Wide(info->helpString)) == ERROR_SUCCESS &&
        detail::WriteText(HKEY_CLASSES_ROOT, key + u"\\FLAGS", u"", u"0") == ERROR_SUCCESS &&
        detail::WriteText(HKEY_CLASSES_ROOT, key + u"\\HELPDIR", u"", folder) == ERROR_SUCCESS &&
        detail::WriteText(HKEY_CLASSES_ROOT, key + u"\\" + LcidText(info->lcid) + u"\\win32", u"",
                          path) == ERROR_SUCCESS;
    for (const TypeLibItem& item : info->dispInterfaces) {
        const WString iface = u"Interface\\" + Wide(GuidToString(item.id));
        // Once any write has failed, ok short-circuits and the remaining interfaces are skipped;
        // the caller sees only TYPE_E_REGISTRYACCESS.
        ok = ok &&
             detail::WriteText(HKEY_CLASSES_ROOT, iface, u"", Wide(item.name)) == ERROR_SUCCESS &&
             detail::WriteText(HKEY_CLASSES_ROOT, iface + u"\\ProxyStubClsid", u"",
                               kDispatchMarshaller) == ERROR_SUCCESS &&
             detail::WriteText(HKEY_CLASSES_ROOT, iface + u"\\ProxyStubClsid32", u"",
                               kDispatchMarshaller) == ERROR_SUCCESS &&
             detail::WriteText(HKEY_CLASSES_ROOT, iface + u"\\TypeLib", u"", libId) ==
                 ERROR_SUCCESS &&
             detail::WriteText(HKEY_CLASSES_ROOT, iface + u"\\TypeLib", u"Version", version) ==
                 ERROR_SUCCESS;
    }
    return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

// Deletes this version's key, then the library's key if no version subkey is left, then each
// dispinterface's Interface key. Missing keys count as success, and a failed deletion does not
// stop the others.
HResult UnRegisterTypeLib(const TypeLibInfo& info) {
    HResult result = S_OK;
    auto remove = [&result](const WString& key) {
        const LStatus status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
            result = TYPE_E_REGISTRYACCESS;
        }
    };
    const WString libKey = u"TypeLib\\" + Wide(GuidToString(info.libId));
    remove(libKey + u"\\" + VersionText(info));
    // The library's key goes with its last version.
    HKey lib;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, libKey, KEY_READ, &lib) == ERROR_SUCCESS) {
        WString name;
        // Any failure to read the first subkey is taken to mean the key is empty.
        const bool empty = RegEnumKeyExW(lib, 0, &name) != ERROR_SUCCESS;
        RegCloseKey(lib);
        if (empty) {
            remove(libKey);
        }
    }
    for (const TypeLibItem& item : info.dispInterfaces) {
        remove(u"Interface\\" + Wide(GuidToString(item.id)));
    }
    return result;
}

}  // namespace plat::com
