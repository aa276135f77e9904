#include "store_files.h"

#include "platform/text_case.h"

namespace mlc_detail {

void EnsureFile(const plat::WString& path, const char16_t* second) {
    CXmlDoc existing;
    if (existing.Load(path.c_str())) {
        return;
    }
    CXmlDoc doc(kDeclaration);
    doc.AddElement(u"Root");
    doc.EnterElement();
    doc.AddElement(second);
    doc.Save(path.c_str());
}

bool OpenLevel(CXmlDoc& doc, const plat::WString& path, const char16_t* second, bool addSecond) {
    if (!doc.Load(path.c_str()) || !doc.FindElement(u"Root")) {
        return false;
    }
    doc.EnterElement();
    if (!doc.FindElement(second)) {
        if (!addSecond) {
            return false;
        }
        doc.AddElement(second);
    }
    return doc.EnterElement();
}

bool KeysEqual(const plat::WString& a, const plat::WString& b) {
    plat::WString lowerA = a;
    plat::WString lowerB = b;
    plat::MakeLowerCase(lowerA);
    plat::MakeLowerCase(lowerB);
    return lowerA == lowerB;
}

bool FindKeyed(CXmlDoc& doc, const char16_t* name, const plat::WString& key) {
    while (doc.FindElement(name)) {
        if (KeysEqual(doc.GetData(), key)) {
            return true;
        }
    }
    return false;
}

}  // namespace mlc_detail
