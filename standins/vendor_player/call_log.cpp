#include "call_log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/com/bstr.h"

using namespace plat::com;

namespace standin {
namespace {

std::string VariantText(const Variant& v) {
    switch (v.vt) {
        case VT_I2:
            return "I2:" + std::to_string(v.iVal);
        case VT_I4:
            return "I4:" + std::to_string(v.lVal);
        case VT_BOOL:
            return "BOOL:" + std::to_string(v.boolVal);
        case VT_BSTR:
            return "BSTR:" + plat::Utf16ToUtf8(BstrView(v.bstrVal));
        default:
            return "VT" + std::to_string(v.vt);
    }
}

}  // namespace

// Without the variable nothing is logged; the static mutex keeps lines from concurrent calls
// whole, and the file is opened once per line.
void LogLine(const char* logVariable, const std::string& line) {
    static std::mutex lock;
    const char* path = std::getenv(logVariable);
    if (path == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(lock);
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

void LogDispatchCall(const char* logVariable, DispId id, const DispatchCall& call) {
    std::string line = std::to_string(id);
    // A put flag wins over a method flag; a call with neither flag counts as a get.
    line += (call.kind() & DISPATCH_PROPERTYPUT) ? " put"
            : (call.kind() & DISPATCH_METHOD)    ? " method"
                                                 : " get";
    for (size_t i = 0; i < call.size(); ++i) {
        line += " " + VariantText(call[i]);
    }
    LogLine(logVariable, line);
}

bool MemberToldToFail(const char* failVariable, DispId id) {
    const char* list = std::getenv(failVariable);
    if (list == nullptr) {
        return false;
    }
    // Commas around both sides make the match exact: "22,50" becomes ",22,50,", so id 22 matches
    // and id 2 does not.
    const std::string text = "," + std::string(list) + ",";
    return text.find("," + std::to_string(id) + ",") != std::string::npos;
}

}  // namespace standin
