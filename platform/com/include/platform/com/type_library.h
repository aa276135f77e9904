// Type libraries of in-process servers: a library's description travels in
// its own resources (type "TYPELIB", a small text, see below) and
// registration writes what hosts read of it under the classes root:
//
//   TypeLib\{libid}\<major>.<minor>            (default) help string
//   TypeLib\{libid}\<major>.<minor>\FLAGS      (default) "0"
//   TypeLib\{libid}\<major>.<minor>\HELPDIR    (default) the library's folder
//   TypeLib\{libid}\<major>.<minor>\<lcid hex>\win32  (default) library path
//   Interface\{iid}                            (default) interface name
//   Interface\{iid}\ProxyStubClsid, \ProxyStubClsid32  the dispatch marshaller
//   Interface\{iid}\TypeLib                    (default) libid, Version
//
// The resource text, one item per line ("#" starts a comment line):
//   library {libid} <major>.<minor> <lcid> "<help string>" "<help file>"
//   dispinterface {iid} <name> "<help string>"
//   coclass {clsid} <name> "<help string>"
//
// A machine where registration must fail (tests of a server's answer) sets
// the environment variable VXT_TYPELIB_REGISTRATION=fail: registering then
// answers TYPE_E_REGISTRYACCESS and writes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/guid.h"
#include "platform/error_codes.h"
#include "platform/module_handle.h"

namespace plat::com {

inline constexpr HResult TYPE_E_REGISTRYACCESS = static_cast<HResult>(0x8002801Cu);
inline constexpr HResult TYPE_E_CANTLOADLIBRARY = static_cast<HResult>(0x80029C4Au);
inline constexpr char kTypeLibResourceType[] = "TYPELIB";

struct TypeLibItem {
    Guid id;
    std::string name;
    std::string helpString;
};

struct TypeLibInfo {
    Guid libId;
    uint16_t major = 0;
    uint16_t minor = 0;
    uint32_t lcid = 0;
    std::string helpString;
    std::string helpFile;
    std::vector<TypeLibItem> dispInterfaces;
    std::vector<TypeLibItem> coClasses;
};

// The description text parsed; nullopt when a line is malformed or the
// library line is missing.
std::optional<TypeLibInfo> ParseTypeLibText(std::string_view text);

// Registers type library resource `id` of the library that holds
// `anyAddressInLibrary`: TYPE_E_CANTLOADLIBRARY when the resource is
// missing or malformed, TYPE_E_REGISTRYACCESS when a key cannot be written.
HResult RegisterTypeLibFromModule(const void* anyAddressInLibrary, uint16_t id);
// Removes the keys of that library version and its interfaces.
HResult UnRegisterTypeLib(const TypeLibInfo& info);
// The description of resource `id` in the library at that address.
std::optional<TypeLibInfo> LoadTypeLibInfo(const void* anyAddressInLibrary, uint16_t id);

}  // namespace plat::com
