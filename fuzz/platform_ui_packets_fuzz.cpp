// Packets another process sends to a window thread's socket, and the answers
// it sends back: requests, replies, copy-data payloads, window positions and
// automation lists. Whatever decodes must encode to the same packet again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "automation/automation_wire.h"
#include "automation/ipc.h"
#include "automation/remote.h"
#include "automation/wire.h"

using namespace plat::ui;
using namespace plat::ui::detail;

namespace {

void CheckRequest(const std::string& bytes) {
    const auto request = DecodeRequest(bytes);
    if (!request) {
        return;
    }
    const auto again = DecodeRequest(EncodeRequest(*request));
    if (!again || again->payload != request->payload || again->kind != request->kind ||
        again->message != request->message || again->wParam != request->wParam ||
        again->lParam != request->lParam || again->hwnd.value != request->hwnd.value) {
        std::abort();
    }
    // What the server reads from the payloads it accepts.
    WireReader copyData(request->payload);
    uint64_t data = 0;
    if (copyData.U64(&data) && copyData.Rest().size() > request->payload.size()) {
        std::abort();
    }
    if (const auto pos = DecodeWindowPos(request->payload)) {
        const auto back = DecodeWindowPos(EncodeWindowPos(*pos));
        if (!back) {
            std::abort();
        }
    }
}

// A list that reads from `payload` writes and reads back to as many entries.
template <typename Info, typename Read, typename Write>
void CheckList(const std::string& payload, Read read, Write write) {
    std::vector<Info> list;
    WireReader reader(payload);
    if (!read(reader, &list)) {
        return;
    }
    WireWriter w;
    write(w, list);
    const std::string encoded = w.Take();
    WireReader again(encoded);
    std::vector<Info> back;
    if (!read(again, &back) || back.size() != list.size()) {
        std::abort();
    }
}

void CheckReply(const std::string& bytes) {
    const auto reply = DecodeReply(bytes);
    if (!reply) {
        return;
    }
    const auto again = DecodeReply(EncodeReply(*reply));
    if (!again || again->payload != reply->payload || again->status != reply->status ||
        again->result != reply->result || again->serial != reply->serial) {
        std::abort();
    }
    // An automation answer carries a window or prompt list.
    CheckList<WindowInfo>(reply->payload, ReadWindows, WriteWindows);
    CheckList<PromptInfo>(reply->payload, ReadPrompts, WritePrompts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckRequest(bytes);
    CheckReply(bytes);
    return 0;
}
