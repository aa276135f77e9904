/*
 * Serves the in-process classes listed in a ServerModule. GetClassObject looks a class up by CLSID
 * and hands out a ClassFactory, whose CreateInstance calls that entry's create function.
 * CanUnloadNow reports whether the module's object and lock counters have both dropped to zero.
 * RegisterServer and UnregisterServer write and delete the HKEY_CLASSES_ROOT keys for each class:
 * its ProgIDs and its optional control, type library and toolbox details. A factory keeps
 * references to the module and to an entry inside its class list, so the module must outlive every
 * factory it hands out.
 */
#include "platform/com/server.h"

#include "platform/com/object.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "registry_text.h"

namespace plat::com {
namespace {

// A factory for one ClassEntry; it builds nothing itself but forwards to entry.create, which
// receives the requested interface id and the out pointer.
class ClassFactory : public ComObject<IClassFactory> {
public:
    ClassFactory(ServerModule& module, const ClassEntry& entry)
        : module_(module), entry_(entry), reference_(module) {}

    // Clears the out pointer first so the early failures below leave *object null; an entry
    // without a create function yields E_UNEXPECTED.
    HResult CreateInstance(IUnknown* outer, const Iid& iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        if (!entry_.create) {
            return E_UNEXPECTED;
        }
        try {
            return entry_.create(iid, object);
        } catch (...) {
            return E_OUTOFMEMORY;  // nothing thrown leaves the server
        }
    }
    // Lock and Unlock act on the whole module, not on this factory, and the result is S_OK either
    // way.
    HResult LockServer(bool lock) override {
        lock ? module_.Lock() : module_.Unlock();
        return S_OK;
    }

private:
    ServerModule& module_;
    // Refers into the module's classes_, so that list must not be reallocated while a factory
    // lives.
    const ClassEntry& entry_;
    ModuleReference reference_;  // a factory handed out keeps the library
};

WString Wide(std::string_view text) {
    return Utf8ToUtf16(text);
}

}  // namespace

ServerModule::ServerModule(std::vector<ClassEntry> classes) : classes_(std::move(classes)) {}

// A linear search: the first entry with a matching CLSID wins, so a duplicate CLSID later in the
// list is never served. CreateAndQuery's result is returned as is.
HResult ServerModule::GetClassObject(const Clsid& clsid, const Iid& iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    for (const ClassEntry& entry : classes_) {
        if (entry.clsid == clsid) {
            return CreateAndQuery(new ClassFactory(*this, entry), iid, object);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// S_OK only when both counters read zero; any live object or outstanding lock gives S_FALSE.
HResult ServerModule::CanUnloadNow() const {
    return objects_.load() == 0 && locks_.load() == 0 ? S_OK : S_FALSE;
}

// The given address locates this library's file on disk. That path becomes the InprocServer32
// default value and the toolbox bitmap's file; without a path nothing is written.
HResult ServerModule::RegisterServer(const void* anyAddressInLibrary) const {
    const std::string native = ModulePathOfAddress(anyAddressInLibrary);
    if (native.empty()) {
        return SELFREG_E_CLASS;
    }
    const WString path = ToWindowsPathW(native);
    for (const ClassEntry& c : classes_) {
        const WString id = Wide(GuidToString(c.clsid));
        const WString key = u"CLSID\\" + id;
        // Each class writes CLSID\{id} with its description as the default value, then
        // InprocServer32 with the library path and ThreadingModel; the && chain stops at the first
        // failed write.
        bool ok =
            detail::WriteText(HKEY_CLASSES_ROOT, key, u"", Wide(c.description)) == ERROR_SUCCESS &&
            detail::WriteText(HKEY_CLASSES_ROOT, key + u"\\InprocServer32", u"", path) ==
                ERROR_SUCCESS &&
            detail::WriteText(HKEY_CLASSES_ROOT, key + u"\\InprocServer32", u"ThreadingModel",
                              Wide(c.threadingModel)) == ERROR_SUCCESS;
        // The ProgID is linked both ways: CLSID\{id}\ProgID names it, and the ProgID key's CLSID
        // subkey names the class id back.
        if (ok && !c.progId.empty()) {
            ok = detail::WriteText(HKEY_CLASSES_ROOT, key + u"\\ProgID", u"", Wide(c.progId)) ==
                     ERROR_SUCCESS &&
                 detail::WriteText(HKEY_CLASSES_ROOT, Wide(c.progId), u"", Wide(c.description)) ==
                     ERROR_SUCCESS &&
                 detail::WriteText(HKEY_CLASSES_ROOT, Wide(c.progId) + u"\\CLSID", u"", id) ==
                     ERROR_SUCCESS;
        }
        // The version-independent ProgID gets the same two-way link, plus a CurVer pointing at the
        // versioned ProgID only when one exists.
        if (ok && !c.independentProgId.empty()) {
            const WString independent = Wide(c.independentProgId);
            ok =
                detail::WriteText(HKEY_CLASSES_ROOT, key + u"\\VersionIndependentProgID", u"",
                                  independent) == ERROR_SUCCESS &&
                detail::WriteText(HKEY_CLASSES_ROOT, independent, u"", Wide(c.description)) ==
                    ERROR_SUCCESS &&
                detail::WriteText(HKEY_CLASSES_ROOT, independent + u"\\CLSID", u"", id) ==
                    ERROR_SUCCESS &&
                (c.progId.empty() || detail::WriteText(HKEY_CLASSES_ROOT, independent + u"\\CurVer",
                                                       u"", Wide(c.progId)) == ERROR_SUCCESS);
        }
        // For controls, an empty Control subkey marks the class, and MiscStatus holds the flags as
        // decimal text, so miscStatus 1 is written as "1".
        if (ok && c.control) {
            HKey control;
            ok = RegCreateKeyExW(HKEY_CLASSES_ROOT, key + u"\\Control", KEY_WRITE, &control) ==
                     ERROR_SUCCESS &&
                 RegCloseKey(control) == ERROR_SUCCESS &&
                 detail::WriteText(HKEY_CLASSES_ROOT, key + u"\\MiscStatus", u"",
                                   Wide(std::to_string(c.miscStatus))) == ERROR_SUCCESS;
        }
        // GUID_NULL means no type library; otherwise the library id and the typeLibVersion text
        // are written under the class.
        if (ok && c.typeLib != GUID_NULL) {
            ok = detail::WriteText(HKEY_CLASSES_ROOT, key + u"\\TypeLib", u"",
                                   Wide(GuidToString(c.typeLib))) == ERROR_SUCCESS &&
                 detail::WriteText(HKEY_CLASSES_ROOT, key + u"\\Version", u"",
                                   Wide(c.typeLibVersion)) == ERROR_SUCCESS;
        }
        // Zero means no bitmap; otherwise the value is the library path, a comma and the resource
        // number, e.g. path + ", 3" for toolboxBitmap 3.
        if (ok && c.toolboxBitmap != 0) {
            ok = detail::WriteText(HKEY_CLASSES_ROOT, key + u"\\ToolboxBitmap32", u"",
                                   path + u", " + Wide(std::to_string(c.toolboxBitmap))) ==
                 ERROR_SUCCESS;
        }
        // One failed write ends registration with SELFREG_E_CLASS; later classes in the list are
        // not attempted, and keys already written stay in place.
        if (!ok) {
            return SELFREG_E_CLASS;
        }
    }
    return S_OK;
}

// Deletes each class's CLSID tree and any ProgID trees. A key that is already gone counts as
// success, and one failed deletion does not stop the rest but makes the result SELFREG_E_CLASS.
HResult ServerModule::UnregisterServer() const {
    HResult result = S_OK;
    auto remove = [&](const WString& key) {
        const LStatus status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
            result = SELFREG_E_CLASS;
        }
    };
    for (const ClassEntry& c : classes_) {
        remove(u"CLSID\\" + Wide(GuidToString(c.clsid)));
        if (!c.progId.empty()) {
            remove(Wide(c.progId));
        }
        if (!c.independentProgId.empty()) {
            remove(Wide(c.independentProgId));
        }
    }
    return result;
}

}  // namespace plat::com
