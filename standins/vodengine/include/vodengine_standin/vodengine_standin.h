// Test exports of the stand-in download engine (vodengine.dll), found with
// GetProcAddress on the loaded library. The stand-in logs every call of
// its entry points and every 1116 its thread receives; tests read the log
// and make it send blocks of any size to the "BtMsgTID" thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
// The call log so far, one line per call: "SetParamEx(1,BtMsgTID,1234)".
typedef void (*VodStandinLogFn)(std::string* out);
typedef void (*VodStandinClearLogFn)();
// Copies `size` bytes into a new block on the process heap and posts it as
// `message` (wParam the block, lParam as given) to the "BtMsgTID" thread;
// bytes null and size 0 post a null block. False when no thread id is set
// or the post fails (the block is then freed).
typedef bool (*VodStandinSendFn)(uint32_t message, const void* bytes, size_t size, intptr_t lParam);
// Posts a message with a plain wParam (1115 with an id).
typedef bool (*VodStandinPostFn)(uint32_t message, uintptr_t wParam, intptr_t lParam);
// The engine thread's id (0 before an instance exists).
typedef uint32_t (*VodStandinThreadIdFn)();
// Waits (real time) until the log holds a line starting with `prefix`.
typedef bool (*VodStandinWaitForFn)(const char* prefix, int timeoutMs);
}
