// The boundary between the tuning library (Airtuner.dll) and its tuner input
// plug-in (PlugIns/Tunerfeed.dll): the plug-in's one export, its
// descriptors, the input module and the module's data reader.
//
// Both libraries compile this header, and the tuning library calls the
// module by the position of each operation in its table. So every class
// lists its operations in table order, the class library's five and the
// placeholders included: never reorder, insert or remove one.
//
// Ownership: what the plug-in creates and hands out (the DLL descriptor, the
// module descriptors, the modules) belongs to the caller, which deletes it
// through its virtual destructor; the data reader belongs to its module.
// Texts are UTF-16. Threads: the tuning library calls the module from its
// host's threads, and the data reader from one reading thread while another
// thread may tune; the plug-in serialises what needs it. Exceptions never
// cross this boundary on purpose, but the caller guards every call.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// The class library's root object, as far as the boundary needs it: its five
// operations open every table below. Nothing here uses them; they keep the
// positions.
namespace kqz {

struct CRuntimeClass;
class CArchive;
class CDumpContext;

class CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const { return nullptr; }
    virtual ~CObject() = default;
    virtual void Serialize(CArchive&) {}
    virtual void AssertValid() const {}
    virtual void Dump(CDumpContext&) const {}
};

}  // namespace kqz

// The host object a module may call back into. The tuning library passes
// none (null); the plug-in defines what it calls of it.
class CKqzHost;

using KqzStringList = std::vector<std::u16string>;
using KqzByteList = std::vector<uint8_t>;
using KqzPidList = std::vector<int32_t>;

// A tuning parameter, as a variant of the types a caller may pass. The
// module works with its 32-bit integer value (KqzVariantToInt32).
using KqzVariant = std::variant<int32_t, uint32_t, int64_t, double>;
using KqzVariantList = std::vector<KqzVariant>;

inline int32_t KqzVariantToInt32(const KqzVariant& value) {
    return std::visit([](auto v) { return static_cast<int32_t>(v); }, value);
}

// The common base of the plug-in's objects.
class CKqzBase : public kqz::CObject {
public:
    virtual int32_t GetKind() = 0;
    virtual std::u16string GetClassName() = 0;
};

// The data reader of an input module: the transport stream the tuner
// delivers, whole 188-byte packets.
class CKqzDataBuff {
public:
    virtual ~CKqzDataBuff() = default;
    // Copies up to `length` bytes into `buffer`: the count, 0 when none wait.
    virtual int32_t Read(uint8_t* buffer, int32_t length) = 0;
    // Would pass bytes on to an attached target; none is ever attached.
    virtual int32_t PassOn(const uint8_t* /*data*/, int32_t /*length*/) { return 0; }
};

// What every module offers its host. The placeholders have no caller and
// answer fixed values.
class CKqzModuleBase : public CKqzBase {
public:
    // Stores the host object (null: no host services).
    virtual int32_t SetHost(CKqzHost* host) = 0;
    virtual int32_t Placeholder1(int32_t) { return 0; }
    virtual int32_t Placeholder2(int32_t, int32_t) { return 0; }
    virtual int32_t Placeholder3(int32_t) { return 0; }
    virtual int32_t Placeholder4(int32_t) { return 0; }
    virtual int32_t Placeholder5(int32_t) { return 0; }
    virtual int32_t Placeholder6(int32_t) { return 0; }
    virtual int32_t Placeholder7(int32_t) { return 0; }
    virtual int32_t Placeholder8(int32_t) { return 0; }
    virtual std::u16string GetVersion() = 0;
    virtual int32_t GetBuildID() = 0;
    virtual std::u16string GetBuildTime() = 0;
    virtual int32_t Placeholder9(int32_t) { return 0; }
    virtual int32_t Placeholder10(int32_t) { return 0; }
    virtual int32_t Placeholder11(int32_t, int32_t) { return -1; }
};

// The input module: lists and opens tuners, tunes, sends conditional-access
// commands and hands out the data reader. Operations marked "used" are the
// ones the tuning library calls.
class CKqzModuleInputBase : public CKqzModuleBase {
public:
    // Used. True when the named tuner opened and its graph runs (also when it
    // was open already).
    virtual bool OpenDevice(const std::u16string& name) = 0;
    // Used. Closes the tuner; true.
    virtual bool CloseDevice() = 0;
    // Used. True while no tuner is open or the open one has gone.
    virtual bool IsDeviceRemoved() = 0;
    // Used. Sends a conditional-access command; true when delivered.
    virtual bool SendCACmd(uint32_t tag, const KqzByteList& body) = 0;
    virtual bool GetCACmd(uint32_t* tag, KqzByteList* body) = 0;
    // Used. Tunes: frequency in hertz, the device type's parameters, a flag.
    // -1 when removed, else 1 tuned or 0 not.
    virtual int32_t SetDVBTuner(int32_t frequency, const KqzVariantList& parameters,
                                int32_t flag) = 0;
    virtual int32_t GetDeviceFreq() = 0;
    virtual int32_t GetDeviceOtherParam(KqzVariantList* parameters) = 0;
    // Used. 1 DVB-C, 2 DVB-S, 6 tuned by frequency alone, -1 none.
    virtual int32_t GetDeviceType() = 0;
    virtual bool HasCA() = 0;
    virtual bool ClearSoftBuff() = 0;
    virtual int32_t GetSignalStatus(int32_t* type, int32_t* locked, int32_t* strength,
                                    int32_t* quality, int32_t* caValue) = 0;
    virtual int32_t GetPidCount() = 0;
    // Used. The PIDs to pass; an empty list passes every PID.
    virtual bool SetFilter(const KqzPidList& pids) = 0;
    virtual bool InputPlaceholder1(int32_t) { return true; }
    virtual bool InputPlaceholder2(int32_t, int32_t) { return true; }
    // Used. Empties `names` and lists the tuners present; their count.
    virtual int32_t GetInputDeviceList(KqzStringList* names) = 0;
    // Used. The module's data reader, the same for the module's life.
    virtual CKqzDataBuff* GetDataBuff() = 0;
    virtual int32_t InputPlaceholder3() { return 0; }
    virtual bool InputPlaceholder4() { return true; }
};

// One kind of module a module descriptor describes.
struct CKqzModuleEntry {
    int32_t id = 0;
    std::u16string name;
    std::u16string description;
};

// Makes modules of one kind.
class CKqzModuleDecriptorBase : public CKqzBase {
public:
    // A new input module, or null when it cannot be made; the caller owns it.
    virtual CKqzModuleInputBase* CreateModule() = 0;
    virtual bool IsModuleAvailable() = 0;

protected:
    std::vector<CKqzModuleEntry> m_entries;
};

using KqzModuleDescriptorList = std::vector<CKqzModuleDecriptorBase*>;

// What the plug-in's export hands out.
class CKqzDllDecriptor : public CKqzBase {
public:
    virtual std::u16string GetBaseClassName() = 0;
    // Empties the list and fills it with new module descriptors, which the
    // caller owns; 0.
    virtual int32_t GetModuleList(KqzModuleDescriptorList* list) = 0;

protected:
    std::u16string m_name;
};

// The plug-in's single export: stores a new DLL descriptor (the caller owns
// it) through its argument; 0.
inline constexpr const char* kGetDllDescriptorName = "GetDllDescriptor";
extern "C" {
using GetDllDescriptorFunction = int32_t (*)(CKqzDllDecriptor** descriptor);
}
