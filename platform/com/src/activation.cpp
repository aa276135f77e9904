// Class ids from the classes root, and the process's table of loaded
// server libraries.
#include "platform/com/activation.h"

#include <mutex>
#include <vector>

#include "platform/com/apartment.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "registry_text.h"

namespace plat::com {
namespace {

// CLSIDFromProgID follows at most this many CurVer redirections, so a chain of CurVer keys that
// loops through several names still ends. After 8 steps, the name reached is used as it is.
constexpr int kMaxCurVerSteps = 8;

// A loaded server library and the two exports looked up when it was loaded. canUnloadNow may be
// null, and CoFreeUnusedLibraries never frees such a library.
struct ServerLibrary {
    LibraryHandle handle = nullptr;
    DllGetClassObjectFunction getClassObject = nullptr;
    DllCanUnloadNowFunction canUnloadNow = nullptr;
};

struct ServerTable {
    std::mutex mutex;
    std::vector<ServerLibrary> libraries;
};

// Each access to `libraries` below takes `mutex` first. Callers get the same table object every
// time.
ServerTable& Servers() {
    static auto* table = new ServerTable;  // left alive for threads ending late
    return *table;
}

// The class's key under the classes root. CoGetClassObject appends \InprocServer32 to it to find
// the server path.
WString ClassKey(const Clsid& clsid) {
    return u"CLSID\\" + Utf8ToUtf16(GuidToString(clsid));
}

// Loads the library once: a second load of the same file gives the same
// handle, whose extra reference is dropped again.
HResult LoadServer(const WString& path, ServerLibrary* out) {
    // The library is loaded before the table lock is taken. The handle comparison below then tells
    // whether this file is already in the table.
    LibraryHandle handle = LoadLibrary(ToNarrowPath(Utf16ToUtf8(path)));
    if (handle == nullptr) {
        return CO_E_DLLNOTFOUND;
    }
    std::lock_guard<std::mutex> lock(Servers().mutex);
    for (const ServerLibrary& known : Servers().libraries) {
        if (known.handle == handle) {
            // The file is already known. The reference this call added is dropped, so the table
            // holds one load per library, and the stored entry with its exports is handed back.
            FreeLibrary(handle);
            *out = known;
            return S_OK;
        }
    }
    ServerLibrary library;
    library.handle = handle;
    library.getClassObject =
        reinterpret_cast<DllGetClassObjectFunction>(GetProcAddress(handle, "DllGetClassObject"));
    library.canUnloadNow =
        reinterpret_cast<DllCanUnloadNowFunction>(GetProcAddress(handle, "DllCanUnloadNow"));
    // Without DllGetClassObject the library cannot serve classes, so it is unloaded and not
    // recorded. A missing DllCanUnloadNow is accepted.
    if (library.getClassObject == nullptr) {
        FreeLibrary(handle);
        return CO_E_ERRORINDLL;
    }
    Servers().libraries.push_back(library);
    *out = library;
    return S_OK;
}

}  // namespace

HResult CLSIDFromString(WStringView text, Clsid* clsid) {
    if (clsid == nullptr) {
        return E_POINTER;
    }
    // Text of any length other than 38, or not starting with '{', is rejected before ParseGuid
    // checks the content.
    if (text.size() != 38 || text.front() != u'{') {
        return CO_E_CLASSSTRING;
    }
    const std::optional<Guid> parsed = ParseGuid(Utf16ToUtf8(text));
    if (!parsed) {
        return CO_E_CLASSSTRING;
    }
    *clsid = *parsed;
    return S_OK;
}

HResult CLSIDFromProgID(WStringView progId, Clsid* clsid) {
    if (clsid == nullptr) {
        return E_POINTER;
    }
    WString current(progId);
    // Follows CurVer default values. For example, "App.Doc" whose CurVer is "App.Doc.2" continues
    // at "App.Doc.2". It stops when CurVer is missing or empty, names the current name itself, or
    // the step limit is reached.
    for (int step = 0; step < kMaxCurVerSteps && !current.empty(); ++step) {
        const std::optional<WString> next =
            detail::ReadDefaultText(HKEY_CLASSES_ROOT, current + u"\\CurVer");
        if (next && !next->empty() && *next != current) {
            current = *next;
            continue;
        }
        break;
    }
    // The default text of the final name's CLSID key must itself be a braced id. A missing key is
    // reported as CO_E_CLASSSTRING.
    const std::optional<WString> text =
        detail::ReadDefaultText(HKEY_CLASSES_ROOT, current + u"\\CLSID");
    if (!text) {
        return CO_E_CLASSSTRING;
    }
    return CLSIDFromString(*text, clsid);
}

HResult CLSIDFromProgIDA(std::string_view progId, Clsid* clsid) {
    return CLSIDFromProgID(AnsiToUtf16(progId), clsid);
}

HResult CoGetClassObject(const Clsid& clsid, uint32_t context, const Iid& iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // The calling thread must have a start counted by CoInitializeEx. Only in-process servers are
    // looked up, so a context without CLSCTX_INPROC_SERVER is reported as not registered.
    if (!IsComInitialized()) {
        return CO_E_NOTINITIALIZED;
    }
    if ((context & CLSCTX_INPROC_SERVER) == 0) {
        return REGDB_E_CLASSNOTREG;
    }
    const std::optional<WString> path =
        detail::ReadDefaultText(HKEY_CLASSES_ROOT, ClassKey(clsid) + u"\\InprocServer32");
    if (!path || path->empty()) {
        return REGDB_E_CLASSNOTREG;
    }
    ServerLibrary library;
    const HResult hr = LoadServer(*path, &library);
    if (Failed(hr)) {
        return hr;
    }
    // The library's export fills *object, and the reference it hands out belongs to the caller.
    return library.getClassObject(clsid, iid, object);
}

HResult CoCreateInstance(const Clsid& clsid, IUnknown* outer, uint32_t context, const Iid& iid,
                         void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (outer != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    ComPtr<IClassFactory> factory;
    // The factory's reference is released when `factory` leaves scope, after CreateInstance has
    // put its own reference in *object.
    HResult hr = CoGetClassObject(clsid, context, IClassFactory::kIid, factory.PutVoid());
    if (Failed(hr)) {
        return hr;
    }
    return factory->CreateInstance(nullptr, iid, object);
}

void CoFreeUnusedLibraries() {
    // The table is copied under the lock, and each library is asked without the lock held. A
    // DllCanUnloadNow that reaches LoadServer would otherwise block on the non-recursive mutex.
    std::vector<ServerLibrary> loaded;
    {
        std::lock_guard<std::mutex> lock(Servers().mutex);
        loaded = Servers().libraries;
    }
    for (const ServerLibrary& library : loaded) {
        if (library.canUnloadNow == nullptr || library.canUnloadNow() != S_OK) {
            continue;
        }
        std::lock_guard<std::mutex> lock(Servers().mutex);
        // The entry is removed by handle before the library is freed.
        std::erase_if(Servers().libraries,
                      [&](const ServerLibrary& l) { return l.handle == library.handle; });
        FreeLibrary(library.handle);
    }
}

size_t LoadedServerCount() {
    std::lock_guard<std::mutex> lock(Servers().mutex);
    return Servers().libraries.size();
}

}  // namespace plat::com
