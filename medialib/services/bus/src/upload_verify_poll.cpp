#include "mlsv/bus/upload_verify_poll.h"

#include <vector>

#include "mlsv/bus/bus_block.h"
#include "mlsv/bus/upload_records.h"

namespace {

constexpr int32_t kVerifyPollType = 16;

}  // namespace

BOOL PollUploadVerifyValue(IMessageBus* bus, std::u16string_view key, float* value) {
    if (bus == nullptr || key.empty() || key.size() > (INT32_MAX - 546) / 2) {
        return FALSE;
    }
    tagOptionalText text;
    text.flags = kRecordMainFields;
    text.key = key;
    std::vector<uint8_t> scratch(546 + 2 * key.size(), 0);
    CDataStream stream(scratch.data(), static_cast<int>(scratch.size()));
    WriteOptionalText(stream, text);
    const auto written = static_cast<uint32_t>(scratch.size() - stream.GetRemaining());

    BusBlockOptions options;
    options.type = kVerifyPollType;
    options.subtype = BUS_SUBTYPE_DATA_STREAM;
    options.payload = scratch.data();
    options.payloadBytes = written;
    options.length = static_cast<int32_t>(written);
    void* request = AllocBusMessage(bus, options);
    if (request == nullptr) {
        return FALSE;
    }
    void* reply = nullptr;
    bus->lpVtbl->SendMessage(bus, "orvclipcore", request, &reply);
    bus->lpVtbl->FreeMessage(bus, request);
    if (reply == nullptr) {
        return FALSE;
    }
    BOOL stored = FALSE;
    const BusReplyView view = ReadBusReply(reply);
    if (view.length > 0 && view.subtype == BUS_SUBTYPE_DATA_STREAM) {
        tagOptionalTextValue answer;
        CDataStream payload = PayloadStream(view.payload, view.length);
        ReadOptionalTextValue(payload, &answer);
        if (value != nullptr) {
            *value = answer.value;
        }
        stored = TRUE;
    }
    bus->lpVtbl->FreeMessage(bus, reply);
    return stored;
}
