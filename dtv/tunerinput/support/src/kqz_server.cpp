// The proxy's instance, its logging and the wrappers that differ from their
// group.
#include <cstdarg>
#include <cwchar>
#include <mutex>

#include "kqz_call.h"
#include "tunerinput/kqz_server.h"

using tunerinput_detail::KqzCall;
using Id = tunerinput_detail::KqzCommandId;

namespace {

// Guards g_instance so that concurrent GetInstance and DeleteInstance calls see one consistent
// pointer.
std::mutex g_instanceMutex;
CKqzServer* g_instance = nullptr;

// Log texts are formatted into 512 wide characters, the terminator included.
constexpr size_t kLogBufferChars = 512;

// Converts the formatted wide text to UTF-16. A code point from 0x10000 to 0x10FFFF becomes a
// surrogate pair (for example, 0x1F600 gives 0xD83D 0xDE00), and any other value above 0xFFFF
// becomes U+FFFD.
plat::WString ToUtf16(const wchar_t* text) {
    plat::WString out;
    for (; *text != 0; ++text) {
        const auto code = static_cast<char32_t>(*text);
        if (code >= 0x10000 && code <= 0x10FFFF) {
            out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(code <= 0xFFFF ? static_cast<char16_t>(code) : u'\uFFFD');
        }
    }
    return out;
}

}  // namespace

CKqzServer::CKqzServer() = default;
CKqzServer::~CKqzServer() = default;

// Creates the server on the first call and returns the same pointer until DeleteInstance runs; the
// lock stops two first calls from each creating one.
CKqzServer* CKqzServer::GetInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instance == nullptr) {
        g_instance = new CKqzServer;
    }
    return g_instance;
}

// Frees the shared server and nulls the pointer, so a later GetInstance builds a new one; pointers
// taken before this call must not be used afterwards.
void CKqzServer::DeleteInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

void CKqzServer::SvrLogMessage(int32_t level, const wchar_t* format, ...) {
    if (Host() == nullptr || format == nullptr) {
        return;
    }
    // Only messages below the host's log level are sent.
    if (level >= SvrGetLogLevel()) {
        return;
    }
    wchar_t text[kLogBufferChars] = {};
    va_list args;
    va_start(args, format);
    // A longer text is cut (and the call answers -1); the buffer stays
    // terminated either way.
    std::vswprintf(text, kLogBufferChars, format, args);
    va_end(args);
    text[kLogBufferChars - 1] = 0;
    const plat::WString message = ToUtf16(text);
    // The text goes first and the level second, matching the record's "ti" layout.
    KqzCall(Host(), Id::SvrLogMessage, {plat::WStringView(message), level});
}

// Puts rect's address in slot 0. When the host answered and slot 0 is pointer-sized, the rectangle
// it points to is copied back into rect. The result is the host's status, or -10 without a host.
int32_t CKqzServer::SvrGetVideoSize(plat::ui::Rect& rect) {
    const KqzCall call(Host(), Id::SvrGetVideoSize, {static_cast<const void*>(&rect)});
    if (call.Answered()) {
        const auto* answer = static_cast<const plat::ui::Rect*>(KqzCall::AddressOf(call.Slot(0)));
        if (answer != nullptr) {
            rect = *answer;
        }
    }
    return call.Int();
}

int32_t CKqzServer::SvrDropFiles(int32_t value) {
    // The record's AlwaysZero convention makes the result 0 whatever the host does with the
    // address.
    return KqzCall(Host(), Id::SvrDropFiles, {static_cast<const void*>(&value)}).Int();
}

plat::com::DATE CKqzServer::SvrGetSystemTime() {
    // Seeds the D slot with the epoch date, so the result is the host's date when its status is
    // not negative, and 1970-01-01 otherwise.
    return KqzCall(Host(), Id::SvrGetSystemTime, {tunerinput_detail::kUnixEpochDate}).Date();
}

bool CKqzServer::SvrGetBeginAndEndTime(plat::com::DATE& begin, plat::com::DATE& end) {
    const KqzCall call(Host(), Id::SvrGetBeginAndEndTime, {begin, end});
    if (call.Answered()) {
        begin = KqzCall::DateOf(call.Slot(0), begin);
        end = KqzCall::DateOf(call.Slot(1), end);
    }
    return call.Bool();
}

bool CKqzServer::SvrGetCACmd(int32_t& code, int32_t value) {
    // code travels in the x slot and comes back as the integer the host left there, or 0 if that
    // slot holds another type.
    const KqzCall call(Host(), Id::SvrGetCACmd, {code, value});
    if (call.Answered()) {
        code = KqzCall::IntOf(call.Slot(0));
    }
    return call.Bool();
}
