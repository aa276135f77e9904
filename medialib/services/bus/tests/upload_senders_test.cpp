// The requests to the user-video client on the stand-in bus: their exact
// blocks, the requests that are never built, replies that do not count,
// and every block freed exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "mlsv/bus/message_bus_lib.h"
#include "mlsv/bus/upload_senders.h"
#include "mlsv/bus/upload_verify_poll.h"
#include "record_kinds.h"
#include "standin_bus_access.h"
#include "test_module.h"

namespace {

using namespace UGCSpace;
using record_kinds::PutInt32;
using record_kinds::PutText;

// A whole request block as the control must build it.
std::vector<uint8_t> Block(int32_t type, int32_t subtype, int32_t length,
                           const std::vector<uint8_t>& payload, size_t size = 0) {
    // The block is zero-filled. The 7 bytes "reelbox" go at offset 0, then type at 260, subtype at
    // 264 and length at 268, all in host byte order, with the payload from 272. The default size
    // is 276 plus the payload, leaving 4 zero bytes after it. A nonzero size replaces that total
    // for blocks longer than their payload, such as the ASCII text block, and it must be at least
    // 272 plus the payload for the copy to fit.
    std::vector<uint8_t> block(size != 0 ? size : 276 + payload.size(), 0);
    std::memcpy(block.data(), "reelbox", 7);
    std::memcpy(block.data() + 260, &type, 4);
    std::memcpy(block.data() + 264, &subtype, 4);
    std::memcpy(block.data() + 268, &length, 4);
    std::copy(payload.begin(), payload.end(), block.begin() + 272);
    return block;
}

template <class Record>
std::vector<uint8_t> Payload(void (*write)(CDataStream&, const Record&), const Record& record) {
    // Expected payload bytes come from the same record_kinds encoder, given the record's writer
    // function.
    return record_kinds::Encode(write, record);
}

// A reply block from "orvclipcore".
void* Reply(IMessageBus* bus, int32_t subtype, const std::vector<uint8_t>& payload,
            int32_t length) {
    // The length is set apart from the payload bytes, so a case can claim 0 or -4 while still
    // carrying the whole payload.
    BusBlockOptions options;
    options.sender = "orvclipcore";
    options.subtype = subtype;
    options.payload = payload.data();
    options.payloadBytes = static_cast<uint32_t>(payload.size());
    options.length = length;
    return AllocBusReply(bus, options);
}

class UploadSenders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_access.Ok());
        theMessageBus = m_access.Bus();
    }
    void TearDown() override {
        // Both names are unregistered without checking the result, since a test may have served
        // neither. WaitIdle then lets queued posts finish before the counters are read.
        for (const char* name : {"orvclipcore", "zorbiant"}) {
            Bus()->lpVtbl->UnregisterModule(Bus(), name);
        }
        m_access.WaitIdle();
        const DerozStandinCounters counters = m_access.Counters();
        EXPECT_EQ(counters.liveBlocks, 0);  // each block freed ...
        EXPECT_EQ(counters.badFrees, 0);    // ... exactly once
        theMessageBus = nullptr;
    }

    IMessageBus* Bus() const { return m_access.Bus(); }
    // A module under `name` that answers sends with `answer`.
    TestModule& Serve(const char* name, TestModule::Answer answer = nullptr) {
        // Modules are kept by unique_ptr, so the address registered with the bus stays put when
        // the vector grows. m_modules is declared after m_access, so the modules are destroyed
        // before the library is freed.
        m_modules.push_back(
            std::make_unique<TestModule>(m_access.BlockSizeFunction(), std::move(answer)));
        Bus()->lpVtbl->RegisterModule(Bus(), name, m_modules.back()->Interface());
        return *m_modules.back();
    }

    StandinBusAccess m_access;
    std::vector<std::unique_ptr<TestModule>> m_modules;
};

TEST_F(UploadSenders, EachSenderBuildsItsExactBlock) {
    TestModule& client = Serve("orvclipcore");
    TestModule& player = Serve("zorbiant");
    const std::u16string key = u"C:\\Videos\\\u4e2d.mp4";

    CUploadFileCommandRequestMsgSender command;
    command.SetKey(key);
    command.SetCommand(3);
    ASSERT_TRUE(command.Attach());
    // A null result asks for no reply, and this module has no answer, so the command's only trace
    // is its block.
    command.Send(nullptr);
    tagUploadCommand commandRecord;
    commandRecord.flags = 1;
    commandRecord.key = key;
    commandRecord.command = 32768;  // delete travels as 32768
    const auto commandPayload = Payload(WriteUploadCommand, commandRecord);

    CRequestUploadFileProgressMsgSender progress;
    progress.SetKey(key);
    ASSERT_TRUE(progress.Attach());
    progress.Send(nullptr);
    tagOptionalText keyRecord;
    keyRecord.flags = 1;
    keyRecord.key = key;
    const auto keyPayload = Payload(WriteOptionalText, keyRecord);

    // The three settings are sent in this order and land at client indices 2, 3 and 4. Mode 1
    // gives the priority block and mode 2 the smart block, whose payloads end in four zero bytes,
    // not 9. Mode 3 gives the limit block carrying 512.
    const tagUploadSpeedSetting speeds[] = {{1, 9}, {2, 9}, {3, 512}};
    for (const tagUploadSpeedSetting& speed : speeds) {
        CSetUploadSetParam setting;
        setting.SetParam(&speed);
        ASSERT_TRUE(setting.Attach());
        EXPECT_TRUE(setting.Send(nullptr));
    }
    // The limit payload is a flag word 1 (4 bytes), "limit_speed_up" with its zero (15 bytes),
    // then 4 and 512 as two int32s (8 bytes): 27 bytes, giving a 303-byte block.
    std::vector<uint8_t> limit = {1, 0, 0, 0};
    for (char c : std::string("limit_speed_up")) {
        limit.push_back(static_cast<uint8_t>(c));
    }
    limit.push_back(0);
    PutInt32(limit, 4);
    PutInt32(limit, 512);
    ASSERT_EQ(limit.size(), 27u);
    // The priority payload is 4 + 11 + 1 + 4 = 20 bytes, and the smart payload below is 4 + 8 + 1
    // + 4 = 17.
    std::vector<uint8_t> priority = {1,   0,   0,   0,   'p', 'r', 'i', 'o', 'r', 'i',
                                     't', 'y', '_', 'u', 'p', 0,   0,   0,   0,   0};
    std::vector<uint8_t> smart = {1,   0,   0,   0, 's', 'm', 'a', 'r', 't',
                                  '_', 'u', 'p', 0, 0,   0,   0,   0};

    tagUploadDialogInfo emptyDialog;
    CAddUploadFileRequestMsgSender add;
    add.SetDialogInfo(&emptyDialog);
    ASSERT_TRUE(add.Attach());
    EXPECT_TRUE(add.Post());
    // The add payload is the flag word 1, the bytes 1 and 0, then the encoded item for the empty
    // dialog. Its total of 54 bytes leaves 48 for the item.
    std::vector<uint8_t> addPayload = {1, 0, 0, 0, 1, 0};
    const auto item = Payload(WriteUploadRequestItem, MakeUploadRequestItem(emptyDialog));
    addPayload.insert(addPayload.end(), item.begin(), item.end());
    ASSERT_EQ(addPayload.size(), 54u);

    // Type 7 with no payload gives a bare 276-byte block with length 0.
    CDataStreamMsgSender loaded(7);
    ASSERT_TRUE(loaded.Attach());
    EXPECT_TRUE(loaded.Post());

    // The share text goes to the player module, not the client. Its expected block has subtype 7,
    // length 42 (20 units of 2 bytes plus 2) and 318 bytes in all.
    CUnicodeTextMsgSender share(1000);
    const std::u16string twenty = u"\u5206\u4eab\u89c6\u9891:#0123456789abc#";
    ASSERT_EQ(twenty.size(), 20u);
    share.SetText(twenty);
    share.SetReceiver("zorbiant");
    ASSERT_TRUE(share.Attach());
    EXPECT_TRUE(share.Post());
    std::vector<uint8_t> shareText;
    PutText(shareText, twenty);

    const std::string address = "http://guide.example/ugc_movie.html?movie=42&userid=u";
    // This block is built directly and posted to the player. The expected block has subtype 3,
    // length equal to the ASCII byte count, and a total of 278 plus twice that count.
    void* guide = AllocAsciiTextMessage(Bus(), 20484, address);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(Bus()->lpVtbl->PostMessage(Bus(), "zorbiant", guide), 0);
    std::vector<uint8_t> guideText(address.begin(), address.end());

    // Posts arrive on the delivery thread, so the test waits before reading. The sends before them
    // arrived on this thread in program order, so the five sends come first at indices 0 to 4.
    m_access.WaitIdle();
    const auto toClient = client.Messages();
    ASSERT_EQ(toClient.size(), 7u);
    EXPECT_EQ(toClient[0].block,
              Block(3, 6, static_cast<int32_t>(commandPayload.size()), commandPayload));
    EXPECT_EQ(toClient[1].block, Block(5, 6, static_cast<int32_t>(keyPayload.size()), keyPayload));
    EXPECT_EQ(toClient[2].block, Block(32, 6, 20, priority));
    EXPECT_EQ(toClient[3].block, Block(32, 6, 17, smart));
    EXPECT_EQ(toClient[4].block, Block(32, 6, 27, limit));
    EXPECT_EQ(toClient[4].block.size(), 303u);
    EXPECT_EQ(toClient[5].block, Block(1, 6, 54, addPayload));
    EXPECT_FALSE(toClient[5].sent);
    EXPECT_EQ(toClient[6].block, Block(7, 6, 0, {}));
    EXPECT_EQ(toClient[6].block.size(), 276u);

    const auto toPlayer = player.Messages();
    ASSERT_EQ(toPlayer.size(), 2u);
    EXPECT_EQ(toPlayer[0].block, Block(1000, 7, 42, shareText, 318));
    EXPECT_EQ(toPlayer[1].block, Block(20484, 3, static_cast<int32_t>(address.size()), guideText,
                                       278 + 2 * address.size()));
}

TEST_F(UploadSenders, IncompleteRequestsAreNeverBuiltNorSent) {
    TestModule& client = Serve("orvclipcore");
    tagUploadDialogInfo dialog;
    const tagUploadSpeedSetting modeZero{0, 5};
    const tagUploadSpeedSetting modeFour{4, 5};
    const tagUploadSpeedSetting fine{1, 0};

    struct Case {
        const char* name;
        // Each case builds a fresh sender. attach false skips Attach, which is how the "no bus"
        // case lacks a bus.
        std::function<std::unique_ptr<CBusMsgSender>()> make;
        bool attach = true;
    };
    const std::vector<Case> cases = {
        {"no bus",
         [&] {
             auto s = std::make_unique<CUploadFileCommandRequestMsgSender>();
             s->SetKey(u"k");
             s->SetCommand(1);
             return s;
         },
         false},
        {"command without key",
         [] {
             auto s = std::make_unique<CUploadFileCommandRequestMsgSender>();
             s->SetCommand(1);
             return s;
         }},
        {"command 0",
         [] {
             auto s = std::make_unique<CUploadFileCommandRequestMsgSender>();
             s->SetKey(u"k");
             return s;
         }},
        {"command 4",
         [] {
             auto s = std::make_unique<CUploadFileCommandRequestMsgSender>();
             s->SetKey(u"k");
             s->SetCommand(4);
             return s;
         }},
        {"progress without key",
         [] { return std::make_unique<CRequestUploadFileProgressMsgSender>(); }},
        {"add without record", [] { return std::make_unique<CAddUploadFileRequestMsgSender>(); }},
        {"setting without record", [] { return std::make_unique<CSetUploadSetParam>(); }},
        {"setting mode 0",
         [&] {
             auto s = std::make_unique<CSetUploadSetParam>();
             s->SetParam(&modeZero);
             return s;
         }},
        {"setting mode 4",
         [&] {
             auto s = std::make_unique<CSetUploadSetParam>();
             s->SetParam(&modeFour);
             return s;
         }},
        {"empty text", [] { return std::make_unique<CUnicodeTextMsgSender>(1001); }},
    };
    // Any bus call by the cases would raise busCalls, including an allocation, so equality shows
    // none of them reached the bus.
    const int64_t calls = m_access.Counters().busCalls;
    for (const Case& c : cases) {
        auto sender = c.make();
        if (c.attach) {
            EXPECT_TRUE(sender->Attach()) << c.name;
        }
        EXPECT_FALSE(sender->Send(nullptr)) << c.name;
        EXPECT_FALSE(sender->Post()) << c.name;
    }
    EXPECT_EQ(m_access.Counters().busCalls, calls);

    // A failed allocation: nothing is sent either.
    CSetUploadSetParam setting;
    // This setting is complete and attaches. Failing the next allocation alone must make Send
    // return false, with sends left at 0.
    setting.SetParam(&fine);
    ASSERT_TRUE(setting.Attach());
    m_access.FailAllocations(1);
    EXPECT_FALSE(setting.Send(nullptr));
    EXPECT_EQ(m_access.Counters().sends, 0);
    // An empty text and a null bus both yield a null block.
    EXPECT_FALSE(AllocAsciiTextMessage(Bus(), 20484, ""));
    EXPECT_FALSE(AllocAsciiTextMessage(nullptr, 20484, "x"));
    EXPECT_TRUE(client.Messages().empty());
}

TEST_F(UploadSenders, RepliesThatDoNotCountGiveFalse) {
    tagUploadCommandResult result;
    result.flags = 1;
    result.key = u"k";
    result.resultCode = 0;
    result.message = u"\u6210\u529f";
    const auto resultPayload = Payload(WriteUploadCommandResult, result);
    // void* (*answer)(IMessageBus*, const std::vector<uint8_t>&) = nullptr;
    void* (*answer)(IMessageBus*, const std::vector<uint8_t>&) = nullptr;
    (void)answer;

    struct Case {
        const char* name;
        int32_t subtype;  // 0: no reply
        int32_t length;
        bool rightClass;
        bool withResult;
        bool expected;
    };
    // Only the first case returns TRUE: a subtype 6 reply with a positive length, read into a
    // CUploadFileCommandResponse. A text subtype, a zero or negative length, a progress response,
    // or a null result each make Send return FALSE.
    const Case cases[] = {
        {"a data-stream reply", 6, static_cast<int32_t>(resultPayload.size()), true, true, true},
        {"no reply", 0, 0, true, true, false},
        {"a text reply", 7, static_cast<int32_t>(resultPayload.size()), true, true, false},
        {"an empty reply", 6, 0, true, true, false},
        {"a negative length", 6, -4, true, true, false},
        {"the wrong result class", 6, static_cast<int32_t>(resultPayload.size()), false, true,
         false},
        {"no result object", 6, static_cast<int32_t>(resultPayload.size()), true, false, false},
    };
    for (const Case& c : cases) {
        // Each case serves a fresh module under the same name, unregistered at the end of the
        // iteration. The answer captures c by reference, which holds because the send completes
        // within the iteration.
        TestModule& client = Serve("orvclipcore", [&](const BusMessageView&) -> void* {
            return c.subtype == 0 ? nullptr : Reply(Bus(), c.subtype, resultPayload, c.length);
        });
        CUploadFileCommandRequestMsgSender command;
        command.SetKey(u"k");
        command.SetCommand(1);
        ASSERT_TRUE(command.Attach());
        CUploadFileCommandResponse response;
        CUploadFileProgressReponse other;
        ISendMsgResult* target = !c.withResult  ? nullptr
                                 : c.rightClass ? static_cast<ISendMsgResult*>(&response)
                                                : &other;
        // Whatever the outcome, the reply must be freed: the liveBlocks check after unregistering
        // confirms this case by case.
        EXPECT_EQ(command.Send(target), c.expected ? TRUE : FALSE) << c.name;
        if (c.expected) {
            EXPECT_EQ(response.GetKey(), u"k");
            EXPECT_EQ(response.GetMessage(), result.message);
        } else {
            // When Send fails, the response's key must stay empty.
            EXPECT_TRUE(response.GetKey().empty()) << c.name;
        }
        EXPECT_EQ(client.Messages().size(), 1u);
        Bus()->lpVtbl->UnregisterModule(Bus(), "orvclipcore");
        EXPECT_EQ(m_access.Counters().liveBlocks, 0) << c.name;
    }
}

TEST_F(UploadSenders, AProgressReplyFillsItsResponse) {
    const tagUploadProgress progress = record_kinds::SampleProgress();
    // flagsOnly keeps every other field at its default.
    tagUploadProgress flagsOnly;  // the flag word without the main fields
    flagsOnly.flags = 0;
    const std::vector<uint8_t> payloads[] = {Payload(WriteUploadProgress, progress),
                                             Payload(WriteUploadProgress, flagsOnly)};
    // next picks the payload for each send in turn: the full progress record first, then the
    // flags-only one.
    size_t next = 0;
    Serve("orvclipcore", [&](const BusMessageView& request) -> void* {
        EXPECT_EQ(request.type, 5);
        const std::vector<uint8_t>& payload = payloads[next++];
        return Reply(Bus(), 6, payload, static_cast<int32_t>(payload.size()));
    });
    CRequestUploadFileProgressMsgSender sender;
    sender.SetKey(u"k");
    ASSERT_TRUE(sender.Attach());
    CUploadFileProgressReponse response;
    ASSERT_TRUE(sender.Send(&response));
    EXPECT_EQ(response.GetKey(), progress.key);
    EXPECT_EQ(response.GetUploadId(), progress.uploadId);
    EXPECT_EQ(response.GetProgress(), progress.progress);
    EXPECT_EQ(response.GetUploadedBytes(), progress.uploadedBytes);
    EXPECT_EQ(response.GetFileSize(), progress.fileSize);
    EXPECT_EQ(response.GetText1(), progress.textA);
    EXPECT_EQ(response.GetFailed(), progress.failed);
    EXPECT_EQ(response.GetText2(), progress.failureMessage);
    EXPECT_EQ(response.GetText3(), progress.textC);
    // The same response takes the next reply (a poll reuses one over its
    // rows): nothing of the first shows through the fields it leaves out.
    sender.SetKey(u"other");
    ASSERT_TRUE(sender.Send(&response));
    // After the second reply, every field must be back to empty or zero, so the fill resets what
    // the shorter record omits.
    EXPECT_TRUE(response.GetKey().empty());
    EXPECT_EQ(response.GetUploadId(), 0);
    EXPECT_EQ(response.GetProgress(), 0.0f);
    EXPECT_EQ(response.GetUploadedBytes(), 0);
    EXPECT_EQ(response.GetFileSize(), 0);
    EXPECT_TRUE(response.GetText1().empty());
    EXPECT_EQ(response.GetFailed(), 0);
    EXPECT_TRUE(response.GetText2().empty());
    EXPECT_TRUE(response.GetText3().empty());
}

TEST_F(UploadSenders, AddRequestsTheBusRefusesGiveFalseAndStayTheBuses) {
    tagUploadDialogInfo dialog = record_kinds::SampleDialog();
    CAddUploadFileRequestMsgSender add;
    add.SetDialogInfo(&dialog);
    ASSERT_TRUE(add.Attach());
    // The refused post counts once. TearDown's liveBlocks 0 and badFrees 0 then show the refused
    // block was freed once, by the bus, not by the sender. After Serve, the same sender posts
    // successfully.
    EXPECT_FALSE(add.Post());  // nobody is "orvclipcore"
    EXPECT_EQ(m_access.Counters().refusedPosts, 1);
    Serve("orvclipcore");
    EXPECT_TRUE(add.Post());
}

TEST_F(UploadSenders, SendersLookNotAtTheBusAnswer) {
    // Nobody is there: the bus answers non-zero and no reply comes.
    tagUploadSpeedSetting speed{2, 0};
    CSetUploadSetParam setting;
    setting.SetParam(&speed);
    ASSERT_TRUE(setting.Attach());
    // With no module registered, the setting's Send still returns true, while the progress
    // request, which needs a reply, returns false.
    EXPECT_TRUE(setting.Send(nullptr));  // its reply is not read
    CRequestUploadFileProgressMsgSender progress;
    progress.SetKey(u"k");
    ASSERT_TRUE(progress.Attach());
    CUploadFileProgressReponse response;
    EXPECT_FALSE(progress.Send(&response));
    // A reply to a setting is freed all the same.
    Serve("orvclipcore", [&](const BusMessageView&) -> void* {
        // The 4-byte reply is not read by the setting, and TearDown's counters show it was still
        // freed.
        return Reply(Bus(), 6, {1, 0, 0, 0}, 4);
    });
    EXPECT_TRUE(setting.Send(nullptr));
}

TEST_F(UploadSenders, TheVerifyPollStoresTheValueOfADataStreamReply) {
    tagOptionalTextValue withValue;
    withValue.flags = 1;
    withValue.key = u"k";
    withValue.value = 0.5f;
    tagOptionalTextValue withoutBit0;
    withoutBit0.flags = 0;
    const struct {
        const char* name;
        std::vector<uint8_t> payload;
        int32_t subtype;  // 0: no reply
        BOOL stored;
        // value is preset to 9 before each poll, so 9 afterwards means nothing was stored.
        float value;  // afterwards, from 9
    } cases[] = {
        {"a value", Payload(WriteOptionalTextValue, withValue), 6, TRUE, 0.5f},
        {"no bit 0", Payload(WriteOptionalTextValue, withoutBit0), 6, TRUE, 0.0f},
        {"a text reply", Payload(WriteOptionalTextValue, withValue), 7, FALSE, 9.0f},
        {"no reply", {}, 0, FALSE, 9.0f},
    };
    // The expected request payload is the flag word 1 followed by the key text, sent as type 16,
    // subtype 6.
    std::vector<uint8_t> request;
    PutInt32(request, 1);
    PutText(request, u"C:\\v.mp4");
    for (const auto& c : cases) {
        TestModule& client = Serve("orvclipcore", [&](const BusMessageView&) -> void* {
            return c.subtype == 0
                       ? nullptr
                       : Reply(Bus(), c.subtype, c.payload, static_cast<int32_t>(c.payload.size()));
        });
        float value = 9.0f;
        // A reply without bit 0 still counts as stored and writes 0.0. A text reply or no reply
        // returns FALSE and leaves the 9.
        EXPECT_EQ(PollUploadVerifyValue(Bus(), u"C:\\v.mp4", &value), c.stored) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
        ASSERT_EQ(client.Messages().size(), 1u);
        EXPECT_EQ(client.Messages()[0].block,
                  Block(16, 6, static_cast<int32_t>(request.size()), request));
        Bus()->lpVtbl->UnregisterModule(Bus(), "orvclipcore");
        EXPECT_EQ(m_access.Counters().liveBlocks, 0) << c.name;
    }
    const int64_t calls = m_access.Counters().busCalls;
    float value = 9.0f;
    // An empty key or a null bus returns FALSE without any bus call, as the unchanged busCalls
    // shows.
    EXPECT_FALSE(PollUploadVerifyValue(Bus(), u"", &value));
    EXPECT_FALSE(PollUploadVerifyValue(nullptr, u"k", &value));
    EXPECT_EQ(m_access.Counters().busCalls, calls);
}

}  // namespace
