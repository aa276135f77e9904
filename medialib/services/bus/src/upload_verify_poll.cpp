/*
 * Asks orvclipcore for a float tied to a key and waits for the answer. CVerifyPollMsgSender only
 * builds the type-16 request and frees blocks. PollUploadVerifyValue sends the request on the bus
 * itself, frees it, decodes a data-stream reply as a key-and-value record, and frees the reply on
 * every path after the send.
 */
#include "mlsv/bus/upload_verify_poll.h"

#include "mlsv/bus/bus_block.h"
#include "mlsv/bus/upload_senders.h"

namespace {

// Type 16 with the key, built like the other data-stream requests; the
// poll calls the bus itself.
class CVerifyPollMsgSender : public UGCSpace::CDataStreamMsgSender {
public:
    CVerifyPollMsgSender(IMessageBus* bus, std::u16string_view key)
        : CDataStreamMsgSender(16), m_key(key) {
        m_subtype = BUS_SUBTYPE_DATA_STREAM;
        SetBus(bus);
    }
    void* BuildMessage() override {
        tagOptionalText text;
        text.flags = kRecordMainFields;
        text.key = m_key;
        return BuildFromRecord(546 + 2 * static_cast<int64_t>(m_key.size()),
                               [&](CDataStream& s) { WriteOptionalText(s, text); });
    }

private:
    std::u16string m_key;
};

}  // namespace

BOOL PollUploadVerifyValue(IMessageBus* bus, std::u16string_view key, float* value) {
    if (bus == nullptr || key.empty()) {
        return FALSE;
    }
    CVerifyPollMsgSender sender(bus, key);
    void* request = sender.BuildMessage();
    if (request == nullptr) {
        return FALSE;
    }
    void* reply = nullptr;
    bus->lpVtbl->SendMessage(bus, "orvclipcore", request, &reply);
    sender.FreeMessage(&request);
    BOOL stored = FALSE;
    const BusReplyView view = ReadBusReply(reply);
    // TRUE means a data-stream reply was decoded, even when value is null; the result of
    // SendMessage itself is not looked at.
    if (reply != nullptr && view.length > 0 && view.subtype == BUS_SUBTYPE_DATA_STREAM) {
        tagOptionalTextValue answer;
        CDataStream payload = PayloadStream(view.payload, view.length);
        ReadOptionalTextValue(payload, &answer);
        if (value != nullptr) {
            *value = answer.value;
        }
        stored = TRUE;
    }
    sender.FreeMessage(&reply);
    return stored;
}
