// The control's requests to the user-video client ("orvclipcore") and its
// texts for the player ("zorbiant"), as bus messages.
//
// A sender is made for one message on the media tree window's thread and
// destroyed afterwards; none is shared between threads. Attach takes
// `theMessageBus` (FALSE without one, and the caller gives up); Send waits,
// without a time-out, until the receiver has answered; Post hands the block
// to the bus. BuildMessage gives NULL, and nothing is sent, when there is
// no bus, the allocation fails or the request is incomplete (an empty key
// or text, a command or mode outside 1 to 3, no record).
//
// Blocks: each request block is freed once Send returns, and every reply
// exactly once (by ParseReply when it reads it, else by Send). A posted
// block belongs to the bus.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "mlsv/bus/message_bus.h"
#include "mlsv/bus/upload_records.h"
#include "platform/win_types.h"

// The upload speed the user chose: mode 0 none, 1 upload first, 2 smart,
// 3 custom limit with `speed` in KB/s.
struct tagUploadSpeedSetting {
    int32_t mode = 0;
    int32_t speed = 0;
};

namespace UGCSpace {

// What a Send reads from its reply.
class ISendMsgResult {
public:
    virtual ~ISendMsgResult() = default;
};

// The reply to an upload command.
class CUploadFileCommandResponse : public ISendMsgResult {
public:
    // Decodes a reply's payload over what the response held before.
    void ReadFrom(CDataStream& stream);
    const std::u16string& GetKey() const { return m_record.key; }
    int32_t GetResultCode() const { return m_record.resultCode; }
    const std::u16string& GetMessage() const { return m_record.message; }

private:
    tagUploadCommandResult m_record;
};

// The reply to a progress request. One response can take the replies of
// many requests in turn: its texts keep their storage from one to the next.
class CUploadFileProgressReponse : public ISendMsgResult {
public:
    // Decodes a reply's payload over what the response held before.
    void ReadFrom(CDataStream& stream);
    const std::u16string& GetKey() const { return m_record.key; }
    int64_t GetUploadId() const { return m_record.uploadId; }
    float GetProgress() const { return m_record.progress; }
    int64_t GetUploadedBytes() const { return m_record.uploadedBytes; }
    int64_t GetFileSize() const { return m_record.fileSize; }
    int32_t GetFailed() const { return m_record.failed; }
    const std::u16string& GetText1() const { return m_record.textA; }           // text A
    const std::u16string& GetText2() const { return m_record.failureMessage; }  // failure message
    const std::u16string& GetText3() const { return m_record.textC; }           // text C

private:
    tagUploadProgress m_record;
};

// The base of every sender: receiver "orvclipcore", sender "reelbox".
class CBusMsgSender {
public:
    CBusMsgSender() = default;
    virtual ~CBusMsgSender() = default;
    CBusMsgSender(const CBusMsgSender&) = delete;
    CBusMsgSender& operator=(const CBusMsgSender&) = delete;

    // The request block, or NULL: nothing to send.
    virtual void* BuildMessage();
    // Reads `*reply` into `result`. A reader frees the reply and clears
    // `*reply`; the base accepts without looking.
    virtual BOOL ParseReply(void** reply, ISendMsgResult* result);
    // Whether the bus's answer to a send or a post counts as success; the
    // base accepts any.
    virtual BOOL CheckSendResult(int32_t value);
    virtual BOOL CheckPostResult(int32_t value);
    // Frees `*block` through the bus when both are set, and clears it.
    virtual void FreeMessage(void** block);
    virtual BOOL Attach();
    virtual void SetBus(IMessageBus* bus);
    // A synchronous request; reads the reply into `result` (NULL allowed)
    // when the sender parses replies.
    virtual BOOL Send(ISendMsgResult* result);
    virtual BOOL Post();

    IMessageBus* GetBus() const { return m_bus; }

protected:
    // A block of this sender's head with `payloadBytes` from `payload`.
    void* FillBlock(const void* payload, uint32_t payloadBytes, int32_t length,
                    uint32_t blockSize = 0);
    // Writes a record into a zero-filled scratch of `scratchBytes` and
    // makes a block of the bytes written.
    void* BuildFromRecord(int64_t scratchBytes, const std::function<void(CDataStream&)>& write);

    IMessageBus* m_bus = nullptr;
    std::string m_receiver = "orvclipcore";
    std::string m_sender = "reelbox";
    int32_t m_type = 0;
    int32_t m_subtype = 0;
    int32_t m_replyFlag = 1;  // 1: Send parses the reply
};

// A data-stream message (subtype 6) of any type; on its own, a block with
// an empty payload (such as type 7).
class CDataStreamMsgSender : public CBusMsgSender {
public:
    explicit CDataStreamMsgSender(int32_t type = 0) { m_type = type; }
    void SetType(int32_t type) { m_type = type; }
    void* BuildMessage() override;
    BOOL Attach() override;
};

// Type 1: adds the file the upload dialog chose. Post succeeds only when
// the bus accepts the block.
class CAddUploadFileRequestMsgSender : public CDataStreamMsgSender {
public:
    CAddUploadFileRequestMsgSender() : CDataStreamMsgSender(1) {}
    void SetDialogInfo(const tagUploadDialogInfo* info) { m_info = info; }
    void* BuildMessage() override;
    BOOL CheckPostResult(int32_t value) override;

private:
    const tagUploadDialogInfo* m_info = nullptr;
};

// Type 3: a command on an upload (1 and 2 travel as they are, 3 as 32768);
// the reply fills a CUploadFileCommandResponse.
class CUploadFileCommandRequestMsgSender : public CDataStreamMsgSender {
public:
    CUploadFileCommandRequestMsgSender() : CDataStreamMsgSender(3) {}
    // Copied into the key the sender keeps, so a sender reused across
    // rows allocates no new key per request.
    void SetKey(std::u16string_view key) { m_key.assign(key); }
    void SetCommand(int32_t command) { m_command = command; }
    void* BuildMessage() override;
    BOOL ParseReply(void** reply, ISendMsgResult* result) override;

private:
    std::u16string m_key;
    int32_t m_command = 0;
};

// Type 5: an upload's progress; the reply fills a
// CUploadFileProgressReponse.
class CRequestUploadFileProgressMsgSender : public CDataStreamMsgSender {
public:
    CRequestUploadFileProgressMsgSender() : CDataStreamMsgSender(5) {}
    void SetKey(std::u16string_view key) { m_key.assign(key); }
    void* BuildMessage() override;
    BOOL ParseReply(void** reply, ISendMsgResult* result) override;

private:
    std::u16string m_key;
};

// Type 32: the upload speed ("priority_up", "smart_up", or
// "limit_speed_up" with the speed). Its reply is not read, so Send succeeds
// whenever the block was sent.
class CSetUploadSetParam : public CDataStreamMsgSender {
public:
    CSetUploadSetParam() : CDataStreamMsgSender(32) { m_replyFlag = 0; }
    void SetParam(const tagUploadSpeedSetting* setting) { m_setting = setting; }
    void* BuildMessage() override;

private:
    const tagUploadSpeedSetting* m_setting = nullptr;
};

// A UTF-16 text (subtype 7) of any type: a block of 278 + 2n bytes whose
// length field counts the text's bytes and its terminator (2n + 2).
class CUnicodeTextMsgSender : public CBusMsgSender {
public:
    explicit CUnicodeTextMsgSender(int32_t type = 0) { m_type = type; }
    void SetType(int32_t type) { m_type = type; }
    void SetText(std::u16string text) { m_text = std::move(text); }
    void SetReceiver(std::string_view name) { m_receiver = name; }
    void* BuildMessage() override;
    BOOL Attach() override;

private:
    std::u16string m_text;
};

// An ASCII text (subtype 3) from "reelbox", such as the guide page address
// of type 20484: a block of 278 + 2n bytes whose length field is n, the
// text without its terminator, which follows it. NULL without a bus, for
// an empty text or when the allocation fails.
void* AllocAsciiTextMessage(IMessageBus* bus, int32_t type, std::string_view text);

}  // namespace UGCSpace
