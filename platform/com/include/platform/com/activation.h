// Activation: from a programmatic id or a class id to a live object of an
// in-process server, through the classes root of the registry:
//
//   <ProgID>\CLSID            (default) "{class id}"
//   <ProgID>\CurVer           (default) the current versioned ProgID
//   CLSID\{class id}\InprocServer32  (default) full path of the library
//
// CoCreateInstance loads the server library once per process (by the full
// path the registry names; a relative one is searched as LoadLibrary does),
// asks its DllGetClassObject export for the class factory and the factory
// for the object. The library stays loaded until CoFreeUnusedLibraries
// finds its DllCanUnloadNow answering S_OK. Out-of-process servers,
// marshalling and monikers are not modelled: only CLSCTX_INPROC_SERVER
// classes are created, in the calling thread.
#pragma once

#include <string_view>

#include "platform/codepage.h"
#include "platform/com/unknown.h"

namespace plat::com {

inline constexpr uint32_t CLSCTX_INPROC_SERVER = 0x1;
inline constexpr uint32_t CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr uint32_t CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr uint32_t CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr uint32_t CLSCTX_SERVER = 0x15;
inline constexpr uint32_t CLSCTX_ALL = 0x17;

class IClassFactory : public IUnknown {
public:
    static constexpr Iid kIid = MakeGuid("00000001-0000-0000-C000-000000000046");
    using Base = IUnknown;

    // CLASS_E_NOAGGREGATION for a non-null `outer` (aggregation is not modelled).
    virtual HResult CreateInstance(IUnknown* outer, const Iid& iid, void** object) = 0;
    // Keeps the server loaded while locked (a count).
    virtual HResult LockServer(bool lock) = 0;
};

// The exports an in-process server has (plain C functions of the library).
using DllGetClassObjectFunction = HResult (*)(const Clsid& clsid, const Iid& iid, void** object);
using DllCanUnloadNowFunction = HResult (*)();
using DllRegisterServerFunction = HResult (*)();

// "{XXXXXXXX-...}" (braces required) to a class id; CO_E_CLASSSTRING when
// malformed.
HResult CLSIDFromString(WStringView text, Clsid* clsid);
// A programmatic id to its class id, following CurVer when the key has one
// (at most a few steps, so a loop ends). CO_E_CLASSSTRING when the id is
// not registered or names no valid class id.
HResult CLSIDFromProgID(WStringView progId, Clsid* clsid);
HResult CLSIDFromProgIDA(std::string_view progId, Clsid* clsid);  // ANSI code page

// The class factory (or another interface of it) of a class.
// CO_E_NOTINITIALIZED on a thread that has not started COM;
// REGDB_E_CLASSNOTREG without an InprocServer32 entry (or when `context`
// has no in-process server); CO_E_DLLNOTFOUND when the library does not
// load; CO_E_ERRORINDLL when it has no DllGetClassObject; otherwise what
// the library answers.
HResult CoGetClassObject(const Clsid& clsid, uint32_t context, const Iid& iid, void** object);
// A new object of the class, as interface `iid` (what CoGetClassObject and
// the factory answer; CLASS_E_NOAGGREGATION for a non-null `outer`).
HResult CoCreateInstance(const Clsid& clsid, IUnknown* outer, uint32_t context, const Iid& iid,
                         void** object);
template <typename I>
HResult CoCreateInstance(const Clsid& clsid, ComPtr<I>* out) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::kIid, out->PutVoid());
}

// Frees every server library whose DllCanUnloadNow answers S_OK (a library
// without that export stays).
void CoFreeUnusedLibraries();

// Tests: number of server libraries this process holds loaded.
size_t LoadedServerCount();

}  // namespace plat::com
