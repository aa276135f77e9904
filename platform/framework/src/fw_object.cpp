// Run-time classes and their registry by name.
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/framework/fw_object.h"

namespace plat::fw {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<CRuntimeClass*> classes;
};

Registry& Classes() {
    // Allocated once and never freed, so registrations made or removed during static
    // initialisation and at shutdown, in any order, still find the registry alive.
    static auto* registry = new Registry;  // used during static initialisation
    return *registry;
}

}  // namespace

// Each registration appends its class under the lock. The destructor below erases every entry
// equal to that pointer.
object_detail::ClassRegistration::ClassRegistration(CRuntimeClass* cls) : cls(cls) {
    std::lock_guard<std::mutex> lock(Classes().mutex);
    Classes().classes.push_back(cls);
}

object_detail::ClassRegistration::~ClassRegistration() {
    std::lock_guard<std::mutex> lock(Classes().mutex);
    std::erase(Classes().classes, cls);
}

CObject* CRuntimeClass::CreateObject() const {
    // A class without a factory yields null instead of an object.
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // The walk starts at this class itself, so a class counts as derived from itself. It ends at a
    // class with no base function, and a null base never matches.
    for (const CRuntimeClass* c = this; c != nullptr;
         c = c->m_pfnGetBaseClass != nullptr ? c->m_pfnGetBaseClass() : nullptr) {
        if (c == base) {
            return true;
        }
    }
    return false;
}

CRuntimeClass* CRuntimeClass::FromName(const char* className) {
    if (className == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(Classes().mutex);
    // A linear search under the lock. If two classes share a name, the one registered first wins.
    for (CRuntimeClass* c : Classes().classes) {
        if (std::strcmp(c->m_lpszClassName, className) == 0) {
            return c;
        }
    }
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(const char* className) {
    const CRuntimeClass* c = FromName(className);
    return c != nullptr ? c->CreateObject() : nullptr;
}

CRuntimeClass* CObject::GetThisClass() {
    static CRuntimeClass cls{"CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr};
    return &cls;
}

CRuntimeClass* CObject::GetRuntimeClass() const {
    return GetThisClass();
}

bool CObject::IsKindOf(const CRuntimeClass* cls) const {
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

}  // namespace plat::fw
