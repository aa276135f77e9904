/*
 * Supplies the descriptors the host walks: one DLL descriptor that lists one module descriptor,
 * which in turn creates input modules.
 */
#include "kqz_descriptors.h"

#include <new>

#include "kqz_module_input.h"

int32_t CKqzDllDecriptorSample::GetModuleList(KqzModuleDescriptorList* list) {
    if (list == nullptr) {
        return 0;
    }
    list->clear();
    // The list is cleared first, so it ends with exactly this one descriptor.
    list->push_back(new CKqzModuleDecriptor);
    return 0;
}

CKqzModuleDecriptor::CKqzModuleDecriptor() {
    m_entries.push_back({2, u"INPUT", u"数据流输入模块"});
    m_entries.push_back({6, u"BDA_INPUT", u"BDA_INPUT"});
}

CKqzModuleInputBase* CKqzModuleDecriptor::CreateModule() {
    // Null when allocation fails.
    return new (std::nothrow) CKqzModuleInput;
}
