// The server's side of activation: what an in-process server library puts
// behind its exports DllGetClassObject, DllCanUnloadNow, DllRegisterServer
// and DllUnregisterServer.
//
// A ServerModule is one static object of the server library holding its
// class table. Each class has a factory function; the module hands out a
// class factory for it, counts the library's live objects (each holds a
// ModuleReference) and factory locks, and answers DllCanUnloadNow with S_OK
// only when both are zero. Registration writes, under the classes root:
//
//   CLSID\{id}                        (default) description
//   CLSID\{id}\InprocServer32         (default) the library's full path,
//                                     ThreadingModel (e.g. "Apartment")
//   CLSID\{id}\ProgID                 (default) versioned ProgID
//   CLSID\{id}\VersionIndependentProgID (default) ProgID without version
//   CLSID\{id}\Control                for controls (empty key)
//   CLSID\{id}\MiscStatus             (default) status bits, decimal text
//   CLSID\{id}\TypeLib, \Version        when the class names its type library
//   CLSID\{id}\ToolboxBitmap32          "<library path>, <bitmap id>" when given
//   <ProgID>\(default), <ProgID>\CLSID
//   <independent ProgID>\(default), \CLSID and \CurVer (the versioned one)
//
// and unregistration removes exactly those keys.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/activation.h"

namespace plat::com {

struct ClassEntry {
    Clsid clsid;
    std::string progId;             // versioned, e.g. "Vendor.Thing.1"; may be empty
    std::string independentProgId;  // e.g. "Vendor.Thing"; may be empty
    std::string description;
    std::string threadingModel = "Apartment";
    bool control = false;
    uint32_t miscStatus = 0;  // OLEMISC_* bits of a control
    Guid typeLib;             // GUID_NULL: no TypeLib and Version keys
    std::string typeLibVersion = "1.0";
    uint16_t toolboxBitmap = 0;  // bitmap resource id; 0: no key
    // Makes a new object and answers for `iid` (CreateAndQuery, object.h).
    std::function<HResult(const Iid& iid, void** object)> create;
};

class ServerModule {
public:
    explicit ServerModule(std::vector<ClassEntry> classes);

    // Behind DllGetClassObject: CLASS_E_CLASSNOTAVAILABLE for a class not in
    // the table.
    HResult GetClassObject(const Clsid& clsid, const Iid& iid, void** object);
    // Behind DllCanUnloadNow: S_OK without live objects and locks, else S_FALSE.
    HResult CanUnloadNow() const;
    // Behind DllRegisterServer / DllUnregisterServer. `anyAddressInLibrary`
    // (a function of the library) finds the library's own path. Registration
    // answers SELFREG_E_CLASS when a key cannot be written.
    HResult RegisterServer(const void* anyAddressInLibrary) const;
    HResult UnregisterServer() const;

    void AddObject() { objects_.fetch_add(1, std::memory_order_relaxed); }
    void RemoveObject() { objects_.fetch_sub(1, std::memory_order_acq_rel); }
    void Lock() { locks_.fetch_add(1, std::memory_order_relaxed); }
    void Unlock() { locks_.fetch_sub(1, std::memory_order_acq_rel); }
    long LiveObjects() const { return objects_.load(); }

    const std::vector<ClassEntry>& classes() const { return classes_; }

private:
    std::vector<ClassEntry> classes_;
    std::atomic<long> objects_{0};
    std::atomic<long> locks_{0};
};

// Counts one live object of a module while it exists (a member of the
// server's objects).
class ModuleReference {
public:
    explicit ModuleReference(ServerModule& module) : module_(module) { module_.AddObject(); }
    ~ModuleReference() { module_.RemoveObject(); }
    ModuleReference(const ModuleReference&) = delete;
    ModuleReference& operator=(const ModuleReference&) = delete;

private:
    ServerModule& module_;
};

// Marks a server export: visible, with C names.
#define VXT_COM_EXPORT extern "C" __attribute__((visibility("default")))

}  // namespace plat::com
