// `CObject` and run-time classes: an object can tell its class, whether it
// is of a kind, and a class declared creatable can make new objects by its
// run-time class or by name.
//
//   class CThing : public CObject { DECLARE_DYNCREATE(CThing) ... };
//   IMPLEMENT_DYNCREATE(CThing, CObject)     // in one source file
//   CObject* made = RUNTIME_CLASS(CThing)->CreateObject();
#pragma once

#include <cstdint>

namespace plat::fw {

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName = "";
    int m_nObjectSize = 0;
    CObject* (*m_pfnCreateObject)() = nullptr;  // null: not creatable
    CRuntimeClass* (*m_pfnGetBaseClass)() = nullptr;

    // A new object of the class, or nullptr when it is not creatable.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // A creatable or dynamic class registered under that name, or nullptr.
    static CRuntimeClass* FromName(const char* className);
    static CObject* CreateObject(const char* className);
};

namespace object_detail {
// Lists a class for FromName (at static initialisation) until its module
// is unloaded.
struct ClassRegistration {
    explicit ClassRegistration(CRuntimeClass* cls);
    ~ClassRegistration();
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;
    CRuntimeClass* cls;
};
}  // namespace object_detail

class CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const;
    static CRuntimeClass* GetThisClass();
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                   \
public:                                               \
    static ::plat::fw::CRuntimeClass* GetThisClass(); \
    ::plat::fw::CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static ::plat::fw::CObject* CreateObject();

#define VXT_FW_IMPLEMENT_RUNTIMECLASS(class_name, base_name, create)                            \
    ::plat::fw::CRuntimeClass* class_name::GetThisClass() {                                     \
        static ::plat::fw::CRuntimeClass cls{#class_name, static_cast<int>(sizeof(class_name)), \
                                             create, &base_name::GetThisClass};                 \
        return &cls;                                                                            \
    }                                                                                           \
    ::plat::fw::CRuntimeClass* class_name::GetRuntimeClass() const {                            \
        return GetThisClass();                                                                  \
    }                                                                                           \
    static const ::plat::fw::object_detail::ClassRegistration vxt_fw_registration_##class_name( \
        class_name::GetThisClass());

#define IMPLEMENT_DYNAMIC(class_name, base_name) \
    VXT_FW_IMPLEMENT_RUNTIMECLASS(class_name, base_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name)    \
    ::plat::fw::CObject* class_name::CreateObject() { \
        return new class_name;                        \
    }                                                 \
    VXT_FW_IMPLEMENT_RUNTIMECLASS(class_name, base_name, &class_name::CreateObject)

}  // namespace plat::fw
