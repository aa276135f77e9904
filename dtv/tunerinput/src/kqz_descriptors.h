// The plug-in's descriptors: the DLL descriptor its export hands out and the
// one module descriptor, whose modules are input modules.
#pragma once

#include "dtv/kqz_contract.h"

class CKqzDllDecriptorSample final : public CKqzDllDecriptor {
public:
    int32_t GetKind() override { return 1; }
    std::u16string GetClassName() override { return u"CKqzDllDecriptorSample"; }
    std::u16string GetBaseClassName() override { return u"CKqzDllDecriptor"; }
    int32_t GetModuleList(KqzModuleDescriptorList* list) override;
};

class CKqzModuleDecriptor final : public CKqzModuleDecriptorBase {
public:
    CKqzModuleDecriptor();
    int32_t GetKind() override { return 1; }
    std::u16string GetClassName() override { return u"CKqzModuleDecriptor"; }
    CKqzModuleInputBase* CreateModule() override;
    bool IsModuleAvailable() override { return true; }
    const std::vector<CKqzModuleEntry>& Entries() const { return m_entries; }
};
