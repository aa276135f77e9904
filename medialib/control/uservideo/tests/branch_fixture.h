// The user-video branch on the stand-in bus: a scripted "orvclipcore" that
// answers commands, progress and verification polls, a "zorbiant" that
// keeps what the player would get, a fake tree and a counting client loader.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

#include "fake_tree_host.h"
#include "mlc/uservideo/user_video_branch.h"
#include "mlsv/bus/bus_block.h"
#include "mlsv/bus/message_bus_lib.h"
#include "platform/codepage.h"
#include "standin_bus_access.h"
#include "test_module.h"

// Fixture that wires a CUserVideoBranch to a message bus with two registered test modules:
// orvclipcore answers requests from the maps below, and zorbiant only records what it receives.
// Tests set commandCode, codeByKey, progress and verify before driving the branch. They then read
// results through Commands, PlayerTexts and the tree host.
class BranchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(access_.Ok());
        // The global bus pointer is set before the branch is built and cleared only after every
        // module is gone.
        theMessageBus = access_.Bus();
        client_ =
            Serve("orvclipcore", [this](const BusMessageView& request) { return Answer(request); });
        player_ = Serve("zorbiant");
        branch_ = std::make_unique<CUserVideoBranch>(&host_);
        // The client loader only counts calls, so tests check loads_ and unloads_.
        branch_->SetClientLoader({[this](plat::fw::HWND) { ++loads_; }, [this] { ++unloads_; }});
    }
    void TearDown() override {
        // Nodes are removed and the branch destroyed before the modules are unregistered. The bus
        // must then drain, leaving no live blocks and no bad frees.
        branch_->RemoveUploadNodes();
        branch_.reset();
        for (const char* name : {"orvclipcore", "zorbiant"}) {
            access_.Bus()->lpVtbl->UnregisterModule(access_.Bus(), name);
        }
        access_.WaitIdle();
        EXPECT_EQ(access_.Counters().liveBlocks, 0);
        EXPECT_EQ(access_.Counters().badFrees, 0);
        theMessageBus = nullptr;
    }

    TestModule* Serve(const char* name, TestModule::Answer answer = nullptr) {
        // Modules are owned through unique_ptr, so the returned pointers stay valid as modules_
        // grows.
        modules_.push_back(
            std::make_unique<TestModule>(access_.BlockSizeFunction(), std::move(answer)));
        access_.Bus()->lpVtbl->RegisterModule(access_.Bus(), name, modules_.back()->Interface());
        return modules_.back().get();
    }

    template <class Record>
    void* Reply(void (*write)(CDataStream&, const Record&), const Record& record) {
        const std::vector<uint8_t> payload = EncodeRecord(write, record);
        BusBlockOptions options;
        options.sender = "orvclipcore";
        // Every reply is sent as orvclipcore with subtype 6, its length equal to the encoded
        // payload size.
        options.subtype = 6;
        options.payload = payload.data();
        options.payloadBytes = static_cast<uint32_t>(payload.size());
        options.length = static_cast<int32_t>(payload.size());
        return AllocBusReply(access_.Bus(), options);
    }

    // The client: commands answer `commandCode` (nullopt: no reply), or a
    // per-key code; progress answers `progress[key]`; type 16 `verify[key]`.
    void* Answer(const BusMessageView& request) {
        CDataStream stream = PayloadStream(request.payload, request.length);
        if (request.type == 3) {
            tagUploadCommand command;
            ReadUploadCommand(stream, &command);
            // A per-key code overrides commandCode, and with both unset the command gets no reply.
            // Other request types also go unanswered.
            std::optional<int32_t> code = commandCode;
            if (const auto it = codeByKey.find(command.key); it != codeByKey.end()) {
                code = it->second;
            }
            if (!code) {
                return nullptr;
            }
            tagUploadCommandResult result;
            result.key = command.key;
            result.resultCode = *code;
            return Reply(WriteUploadCommandResult, result);
        }
        if (request.type == 5) {
            tagOptionalText key;
            ReadOptionalText(stream, &key);
            const auto it = progress.find(key.key);
            if (it == progress.end()) {
                return nullptr;
            }
            tagUploadProgress reply = it->second;
            // The stored progress is copied and stamped with the requested key, so a test need not
            // fill in the key itself.
            reply.key = key.key;
            return Reply(WriteUploadProgress, reply);
        }
        if (request.type == 16) {
            tagOptionalText key;
            ReadOptionalText(stream, &key);
            const auto it = verify.find(key.key);
            if (it == verify.end()) {
                return nullptr;
            }
            return Reply(WriteOptionalTextValue, it->second);
        }
        return nullptr;
    }

    // What the client got, by type; commands as "key:command".
    std::vector<std::string> Commands() {
        std::vector<std::string> out;
        for (const auto& m : client_->Messages()) {
            const BusMessageView view = m.View();
            if (view.type == 3) {
                CDataStream stream = PayloadStream(view.payload, view.length);
                tagUploadCommand command;
                ReadUploadCommand(stream, &command);
                // Commands are listed in the order the client received them.
                out.push_back(plat::Utf16ToUtf8(command.key) + ":" +
                              std::to_string(command.command));
            }
        }
        return out;
    }
    int CountOfType(TestModule* module, int32_t type) {
        int n = 0;
        for (const auto& m : module->Messages()) {
            n += m.View().type == type ? 1 : 0;
        }
        return n;
    }
    // The UTF-16 texts the player got, as "type:text".
    std::vector<std::string> PlayerTexts() {
        // Waits for the bus to deliver first, so that queued messages to the player are counted.
        access_.WaitIdle();
        std::vector<std::string> out;
        for (const auto& m : player_->Messages()) {
            const BusMessageView view = m.View();
            std::u16string text;
            if (view.subtype == 7) {
                // Subtype 7 payloads are little-endian UTF-16 read up to a zero unit, and i + 1 <
                // length keeps a trailing odd byte out. The bytes h,0,i,0,0,0 give hi.
                for (int32_t i = 0; i + 1 < view.length; i += 2) {
                    const char16_t c =
                        static_cast<char16_t>(view.payload[i] | (view.payload[i + 1] << 8));
                    if (c == 0) {
                        break;
                    }
                    text.push_back(c);
                }
            } else {
                // Any other subtype is taken as UTF-8 of exactly length bytes.
                text = plat::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(view.payload),
                                                     static_cast<size_t>(view.length)));
            }
            out.push_back(std::to_string(view.type) + ":" + plat::Utf16ToUtf8(text));
        }
        return out;
    }

    // Builds the branch for `user`.
    void LogIn(const std::u16string& user = u"u1") {
        branch_->OnLogin(user, 0);
        branch_->OnClipcoreLoaded();
        // A fatal assertion here ends only LogIn; the calling test keeps running.
        ASSERT_NE(branch_->UploadingItem(), nullptr);
    }
    // Entry(u"a.mp4", 1) gives size 100, 10 bytes sent, id 0 and the title "T a.mp4".
    static tagUploadFileEntry Entry(const std::u16string& path, int32_t bits, int64_t size = 100,
                                    int64_t sent = 10, int64_t id = 0) {
        tagUploadFileEntry entry;
        entry.uploadId = id;
        entry.fileSize = size;
        entry.uploadedBytes = sent;
        entry.item.title = u"T " + path;
        entry.item.filePath = path;
        entry.item.statusBits = bits;
        return entry;
    }
    void List(std::vector<tagUploadFileEntry> entries) {
        // The list is heap-allocated and handed to the branch by pointer.
        auto* list = new tagUploadFileList;
        list->entries = std::move(entries);
        branch_->OnUploadList(list);
    }
    tagUploadingItem* Record(HTREELISTITEM row) {
        // Only meaningful for rows whose record is a tagUploadingItem.
        return static_cast<tagUploadingItem*>(host_.GetItemData(row)->record);
    }
    HTREELISTITEM Row(const std::u16string& path) {
        const auto& map = branch_->UploadingMap();
        // Rows are found by file path; a path with no row gives nullptr.
        const auto it = map.find(path);
        return it != map.end() ? it->second : nullptr;
    }
    std::vector<std::string> ButtonTexts(HTREELISTITEM row) {
        std::vector<std::string> out;
        if (CTreeListButtons* buttons = host_.GetItemButtons(row)) {
            for (const tagItemButton* b : *buttons) {
                out.push_back(plat::Utf16ToUtf8(static_cast<const char16_t*>(b->strText)));
            }
        }
        return out;
    }

    StandinBusAccess access_;
    std::vector<std::unique_ptr<TestModule>> modules_;
    TestModule* client_ = nullptr;
    TestModule* player_ = nullptr;
    FakeTreeHost host_;
    std::unique_ptr<CUserVideoBranch> branch_;
    int loads_ = 0;
    int unloads_ = 0;

    // By default every command is answered with code 0.
    std::optional<int32_t> commandCode = 0;
    std::map<std::u16string, int32_t> codeByKey;
    std::map<std::u16string, tagUploadProgress> progress;
    std::map<std::u16string, tagOptionalTextValue> verify;
};
