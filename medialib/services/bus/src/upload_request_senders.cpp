// The requests to the user-video client: add, command, progress, setting;
// and the replies they read.
#include "mlsv/bus/bus_block.h"
#include "mlsv/bus/upload_senders.h"

namespace UGCSpace {
namespace {

// Sent in place of command 3; commands 1 and 2 go on the wire unchanged.
constexpr int32_t kDeleteCommandOnWire = 32768;

// Decodes a reply that carries a data stream into `result` when that is a
// `Response`; false for a missing, empty or other reply, or another class.
template <class Response>
BOOL ReadReplyInto(const void* reply, ISendMsgResult* result) {
    const BusReplyView view = ReadBusReply(reply);
    if (reply == nullptr || result == nullptr || view.length <= 0 ||
        view.subtype != BUS_SUBTYPE_DATA_STREAM) {
        return FALSE;
    }
    // The caller's result must really be a Response; a result object of any other class makes the
    // parse fail without touching the payload.
    auto* response = dynamic_cast<Response*>(result);
    if (response == nullptr) {
        return FALSE;
    }
    CDataStream stream = PayloadStream(view.payload, view.length);
    response->ReadFrom(stream);
    return TRUE;
}

// Two bytes per UTF-16 unit, so a key of 8 units counts 16.
int64_t KeyBytes(const std::u16string& key) {
    return 2 * static_cast<int64_t>(key.size());
}

}  // namespace

// Each response starts from a fresh record's values, keeping only its
// texts' storage, so nothing of an earlier reply shows through fields that
// a later one leaves out.
void CUploadFileCommandResponse::ReadFrom(CDataStream& stream) {
    m_record.flags = 1;
    m_record.key.clear();
    m_record.resultCode = 0;
    m_record.message.clear();
    ReadUploadCommandResult(stream, &m_record);
}

void CUploadFileProgressReponse::ReadFrom(CDataStream& stream) {
    m_record.flags = 1;
    m_record.key.clear();
    m_record.uploadId = 0;
    m_record.progress = 0;
    m_record.uploadedBytes = 0;
    m_record.fileSize = 0;
    m_record.textA.clear();
    m_record.failed = 0;
    m_record.failureMessage.clear();
    m_record.textC.clear();
    ReadUploadProgress(stream, &m_record);
}

void* CAddUploadFileRequestMsgSender::BuildMessage() {
    if (m_info == nullptr) {
        return nullptr;
    }
    tagUploadRequestList list;
    list.flags = kRecordMainFields;
    list.items.push_back(MakeUploadRequestItem(*m_info));
    // The scratch size for building is the item's own length plus a fixed 524, so an item of
    // length 74 asks for 598.
    const int64_t scratch = static_cast<int64_t>(list.items[0].length) + 524;
    return BuildFromRecord(scratch, [&](CDataStream& s) { WriteUploadRequestList(s, list); });
}

// Only a post result of 0 counts as success.
BOOL CAddUploadFileRequestMsgSender::CheckPostResult(int32_t value) {
    return value == 0 ? TRUE : FALSE;
}

void* CUploadFileCommandRequestMsgSender::BuildMessage() {
    // Without a key, or with a command outside 1 to 3, no message is built and the caller gets
    // null.
    if (m_key.empty() || m_command < 1 || m_command > 3) {
        return nullptr;
    }
    tagUploadCommand command;
    command.flags = kRecordMainFields;
    command.key = m_key;
    command.command = m_command == 3 ? kDeleteCommandOnWire : m_command;
    return BuildFromRecord(166 + KeyBytes(m_key),
                           [&](CDataStream& s) { WriteUploadCommand(s, command); });
}

BOOL CUploadFileCommandRequestMsgSender::ParseReply(void** reply, ISendMsgResult* result) {
    if (reply == nullptr) {
        return FALSE;
    }
    const BOOL parsed = ReadReplyInto<CUploadFileCommandResponse>(*reply, result);
    // The reply is freed whether or not it was decoded; by then ReadFrom has copied out what the
    // response keeps.
    FreeMessage(reply);
    return parsed;
}

void* CRequestUploadFileProgressMsgSender::BuildMessage() {
    if (m_key.empty()) {
        return nullptr;
    }
    // The progress request carries only the flags and the key, written straight from the key
    // without building a record.
    return BuildFromRecord(162 + KeyBytes(m_key), [&](CDataStream& s) {
        WriteOptionalTextFields(s, kRecordMainFields, m_key);
    });
}

BOOL CRequestUploadFileProgressMsgSender::ParseReply(void** reply, ISendMsgResult* result) {
    if (reply == nullptr) {
        return FALSE;
    }
    const BOOL parsed = ReadReplyInto<CUploadFileProgressReponse>(*reply, result);
    FreeMessage(reply);
    return parsed;
}

void* CSetUploadSetParam::BuildMessage() {
    if (m_setting == nullptr) {
        return nullptr;
    }
    tagUploadSetting setting;
    setting.flags = kRecordMainFields;
    // Modes 1 to 3 choose the setting's name; any other mode builds no message.
    switch (m_setting->mode) {
        case 1:
            setting.name = "priority_up";
            break;
        case 2:
            setting.name = "smart_up";
            break;
        case 3: {
            setting.name = "limit_speed_up";
            // Only mode 3 carries data: the speed field's bytes as they lie in memory, sizeof that
            // field in number.
            const auto* speed = reinterpret_cast<const uint8_t*>(&m_setting->speed);
            setting.data.assign(speed, speed + sizeof m_setting->speed);
            break;
        }
        default:
            return nullptr;
    }
    // The scratch size is fixed at 456 for every setting.
    return BuildFromRecord(456, [&](CDataStream& s) { WriteUploadSetting(s, setting); });
}

}  // namespace UGCSpace
