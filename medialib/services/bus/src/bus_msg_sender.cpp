// The sender base, the plain data-stream sender and the text senders.
#include <climits>
#include <cstring>
#include <vector>

#include "mlsv/bus/bus_block.h"
#include "mlsv/bus/message_bus_lib.h"
#include "mlsv/bus/upload_senders.h"

namespace UGCSpace {

// The base builds nothing, so Send and Post on a bare base return FALSE without calling the bus.
void* CBusMsgSender::BuildMessage() {
    return nullptr;
}

BOOL CBusMsgSender::ParseReply(void** /*reply*/, ISendMsgResult* /*result*/) {
    return TRUE;
}

BOOL CBusMsgSender::CheckSendResult(int32_t /*value*/) {
    return TRUE;
}

BOOL CBusMsgSender::CheckPostResult(int32_t /*value*/) {
    return TRUE;
}

// With no bus the pointer is cleared but the block is not freed.
void CBusMsgSender::FreeMessage(void** block) {
    if (block == nullptr) {
        return;
    }
    if (m_bus != nullptr && *block != nullptr) {
        m_bus->lpVtbl->FreeMessage(m_bus, *block);
    }
    *block = nullptr;
}

BOOL CBusMsgSender::Attach() {
    m_bus = theMessageBus;
    return m_bus != nullptr ? TRUE : FALSE;
}

void CBusMsgSender::SetBus(IMessageBus* bus) {
    m_bus = bus;
}

// Send needs a bus and a block; when either is missing it returns FALSE before anything reaches
// the bus.
BOOL CBusMsgSender::Send(ISendMsgResult* result) {
    if (m_bus == nullptr) {
        return FALSE;
    }
    void* request = BuildMessage();
    if (request == nullptr) {
        return FALSE;
    }
    void* reply = nullptr;
    // The value only goes to CheckSendResult: a missing receiver shows as a
    // missing reply.
    const int32_t value = m_bus->lpVtbl->SendMessage(m_bus, m_receiver.c_str(), request, &reply);
    BOOL succeeded = FALSE;
    // When CheckSendResult rejects the answer the reply is not read, but it is still freed below.
    // With m_replyFlag at 0 the send counts as a success without the reply being looked at.
    if (CheckSendResult(value)) {
        succeeded = m_replyFlag != 0 ? ParseReply(&reply, result) : TRUE;
    }
    // The reply is freed before the request. A ParseReply that has already freed it leaves the
    // pointer null, so the reply is never freed twice.
    FreeMessage(&reply);
    FreeMessage(&request);
    return succeeded;
}

// Unlike Send, Post never frees its block, whatever CheckPostResult decides.
BOOL CBusMsgSender::Post() {
    if (m_bus == nullptr) {
        return FALSE;
    }
    void* block = BuildMessage();
    if (block == nullptr) {
        return FALSE;
    }
    // The block is the bus's from here on, whatever it answers.
    return CheckPostResult(m_bus->lpVtbl->PostMessage(m_bus, m_receiver.c_str(), block));
}

void* CBusMsgSender::FillBlock(const void* payload, uint32_t payloadBytes, int32_t length,
                               uint32_t blockSize) {
    BusBlockOptions options;
    options.sender = m_sender;
    options.type = m_type;
    options.subtype = m_subtype;
    options.payload = payload;
    options.payloadBytes = payloadBytes;
    options.length = length;
    options.blockSize = blockSize;
    return AllocBusMessage(m_bus, options);
}

// The scratch size must be between 1 and INT_MAX so that it fits the stream's int size. A writer
// that has already failed still yields a block holding whatever bytes it wrote.
void* CBusMsgSender::BuildFromRecord(int64_t scratchBytes,
                                     const std::function<void(CDataStream&)>& write) {
    if (m_bus == nullptr || scratchBytes <= 0 || scratchBytes > INT_MAX) {
        return nullptr;
    }
    // Requests of a key or a setting fit on the stack: a poll over many
    // rows makes no heap scratch per request.
    constexpr int64_t kStackScratchBytes = 1024;
    uint8_t local[kStackScratchBytes];
    std::vector<uint8_t> heap;
    uint8_t* scratch = local;
    if (scratchBytes > kStackScratchBytes) {
        heap.resize(static_cast<size_t>(scratchBytes));
        scratch = heap.data();
    }
    std::memset(scratch, 0, static_cast<size_t>(scratchBytes));
    CDataStream stream(scratch, static_cast<int>(scratchBytes));
    write(stream);
    // The bytes written are the scratch size minus what is left, and they serve as both the
    // payload size and the length field; for example, 30 bytes give a 306-byte block with length
    // 30.
    const int written = static_cast<int>(scratchBytes) - stream.GetRemaining();
    return FillBlock(scratch, static_cast<uint32_t>(written), written);
}

// The block has no payload and a length of 0, at the default 276 bytes.
void* CDataStreamMsgSender::BuildMessage() {
    return FillBlock(nullptr, 0, 0);
}

BOOL CDataStreamMsgSender::Attach() {
    // The subtype is set only here, so a sender that has not been attached would build blocks with
    // subtype 0.
    m_subtype = BUS_SUBTYPE_DATA_STREAM;
    return CBusMsgSender::Attach();
}

void* CUnicodeTextMsgSender::BuildMessage() {
    // The limit keeps both 278 + 2n and 2n + 2 inside int32.
    if (m_text.empty() || m_text.size() > (INT32_MAX - 280) / 2) {
        return nullptr;
    }
    // For example, the text "ab" gives 4 payload bytes, a length field of 6 and a 282-byte block,
    // two bytes more than the default size for that payload.
    const auto bytes = static_cast<uint32_t>(m_text.size() * 2);
    // The length counts the terminator, which the zero-filled block holds.
    return FillBlock(m_text.data(), bytes, static_cast<int32_t>(bytes + 2), 278 + bytes);
}

BOOL CUnicodeTextMsgSender::Attach() {
    m_subtype = BUS_SUBTYPE_UNICODE_TEXT;
    return CBusMsgSender::Attach();
}

// Nothing checks for a bus here; AllocBusMessage returns NULL when there is none.
void* AllocAsciiTextMessage(IMessageBus* bus, int32_t type, std::string_view text) {
    if (text.empty() || text.size() > (INT32_MAX - 280) / 2) {
        return nullptr;
    }
    const auto characters = static_cast<uint32_t>(text.size());
    BusBlockOptions options;
    options.type = type;
    options.subtype = BUS_SUBTYPE_ASCII_TEXT;
    options.payload = text.data();
    options.payloadBytes = characters;
    options.length = static_cast<int32_t>(characters);
    // For example, "abc" gives a 284-byte block with a length field of 3.
    options.blockSize = 278 + 2 * characters;
    return AllocBusMessage(bus, options);
}

}  // namespace UGCSpace
