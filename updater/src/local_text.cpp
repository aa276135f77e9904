#include "local_text.h"

#include "common/charset.h"

// Converts text through the charset that GetLocalCharsetName names, which is looked up again on
// every call.
CTextString ToLocal(std::string_view utf8) {
    CTextString out;
    Utf8ToLocal(utf8, GetLocalCharsetName(), out);
    return out;
}

CTextString ToUtf8(std::string_view local) {
    CTextString out;
    LocalToUtf8(local, GetLocalCharsetName(), out);
    return out;
}
