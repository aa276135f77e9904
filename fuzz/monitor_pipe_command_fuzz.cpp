// Pipe messages to the monitor, as any program of the user may write them:
// the dispatcher takes every text (commands, stop lists, feedback settings)
// without harm, and the hot-key setting parser every value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hot_key_setting.h"
#include "mornitor_win.h"
#include "pipe_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MornitorWin* monitor = new MornitorWin;  // no window: posts go nowhere
    // The server hands over at most 1024 bytes, cut at the first zero.
    std::string text(reinterpret_cast<const char*>(data), size > MornitorPipeServerWin::kMessageSize
                                                              ? MornitorPipeServerWin::kMessageSize
                                                              : size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    monitor->m_pipeServer.OnMessage(CTextString(text));
    const HotKeyModifiers modifiers = ParseHotKeySetting(CTextString(text));
    if (modifiers.first.size() > text.size() || modifiers.second.size() > text.size()) {
        std::abort();
    }
    return 0;
}
