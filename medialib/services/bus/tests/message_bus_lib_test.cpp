// Binding the bus library: the registry's path or the host's folder, the
// values that do not count, a library without the export, and no call on
// the bus after the unload.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "class_key_value.h"
#include "mlsv/bus/message_bus_lib.h"
#include "mlsv/bus/upload_senders.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "standin_bus_access.h"

namespace fs = std::filesystem;

namespace {

void SetDerozValue(Value kind, const std::u16string& text) {
    SetClassKeyValue(u"deroz", kind, text);
}

// The file that holds the bound bus's code, or "" without a bus.
fs::path BoundLibrary() {
    if (theMessageBus == nullptr) {
        return {};
    }
    return plat::ModulePathOfAddress(
        reinterpret_cast<const void*>(theMessageBus->lpVtbl->AllocMessage));
}

// Copies a stand-in library, over a copy an earlier test left.
void CopyLibrary(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// Each test starts with no registered bus library, whatever ran before it.
class MessageBusLib : public ::testing::Test {
protected:
    void SetUp() override { SetDerozValue(Value::None, u""); }
};

TEST_F(MessageBusLib, FindsTheLibraryByTheRegistryOrBesideTheHost) {
    // Copies of the stand-in on drive C:, one in a folder whose name looks
    // like a variable that must stay unexpanded.
    const fs::path bin = StandinBusAccess::ProgramFolder();
    const fs::path vendor = fs::path(plat::NativeSystemRoot()) / "Vendor";
    const fs::path literal = fs::path(plat::NativeSystemRoot()) / "%VXTBUS%";
    fs::create_directories(vendor);
    fs::create_directories(literal);
    CopyLibrary(bin / "deroz.dll", vendor / "deroz.dll");
    CopyLibrary(bin / "deroz.dll", literal / "deroz.dll");
    CopyLibrary(bin / "noexport.dll", vendor / "noexport.dll");
    setenv("VXTBUS", "Vendor", 1);
    // 129 characters and the terminator fill the 260 bytes.
    const std::u16string fits = u"C:\\" + std::u16string(116, u'a') + u"\\deroz.dll";
    ASSERT_EQ(fits.size(), 129u);

    const struct {
        const char* name;
        Value kind;
        std::u16string text;
        fs::path bound;  // empty: no bus
    } cases[] = {
        {"registry path", Value::Sz, u"C:\\Vendor\\deroz.dll", vendor / "deroz.dll"},
        {"expandable, unexpanded", Value::ExpandSz, u"C:\\%VXTBUS%\\deroz.dll",
         literal / "deroz.dll"},
        {"no key", Value::None, u"", bin / "deroz.dll"},
        {"a value of another type", Value::Dword, u"", bin / "deroz.dll"},
        {"a value that fills 260 bytes", Value::Sz, fits, {}},
        {"a value one character too long", Value::Sz, u"a" + fits, bin / "deroz.dll"},
        {"a library without the export", Value::Sz, u"C:\\Vendor\\noexport.dll", {}},
        {"no library there", Value::Sz, u"C:\\Vendor\\missing.dll", {}},
    };
    for (const auto& c : cases) {
        SetDerozValue(c.kind, c.text);
        auto lib = std::make_unique<CMessageBusLib>();
        if (c.bound.empty()) {
            EXPECT_EQ(theMessageBus, nullptr) << c.name;
        } else {
            ASSERT_NE(theMessageBus, nullptr) << c.name;
            EXPECT_TRUE(fs::equivalent(BoundLibrary(), c.bound))
                << c.name << ": " << BoundLibrary();
        }
        lib.reset();
        EXPECT_EQ(theMessageBus, nullptr) << c.name;
    }
}

// Every sender gives up at Attach without a bus, and then sends nothing.
void ExpectEverySenderGivesUp() {
    tagUploadDialogInfo dialog;
    tagUploadSpeedSetting speed{3, 100};
    UGCSpace::CDataStreamMsgSender plain(7);
    UGCSpace::CAddUploadFileRequestMsgSender add;
    add.SetDialogInfo(&dialog);
    UGCSpace::CUploadFileCommandRequestMsgSender command;
    command.SetKey(u"k");
    command.SetCommand(1);
    UGCSpace::CRequestUploadFileProgressMsgSender progress;
    progress.SetKey(u"k");
    UGCSpace::CSetUploadSetParam setting;
    setting.SetParam(&speed);
    UGCSpace::CUnicodeTextMsgSender text(1000);
    text.SetText(u"t");
    UGCSpace::CBusMsgSender* senders[] = {&plain, &add, &command, &progress, &setting, &text};
    for (UGCSpace::CBusMsgSender* sender : senders) {
        EXPECT_FALSE(sender->Attach());
        EXPECT_FALSE(sender->Send(nullptr));
        EXPECT_FALSE(sender->Post());
    }
}

TEST_F(MessageBusLib, WithoutTheExportEveryAttachFails) {
    const fs::path vendor = fs::path(plat::NativeSystemRoot()) / "Vendor";
    fs::create_directories(vendor);
    CopyLibrary(fs::path(StandinBusAccess::ProgramFolder()) / "noexport.dll",
                vendor / "noexport.dll");
    SetDerozValue(Value::Sz, u"C:\\Vendor\\noexport.dll");
    CMessageBusLib lib;
    EXPECT_TRUE(lib.IsLoaded());
    EXPECT_EQ(theMessageBus, nullptr);
    ExpectEverySenderGivesUp();
}

TEST_F(MessageBusLib, TheUnloadMakesNoCallOnTheBusAndNothingUsesItAfterwards) {
    StandinBusAccess access;  // keeps the library mapped to read its counters
    ASSERT_TRUE(access.Ok());
    auto lib = std::make_unique<CMessageBusLib>();
    ASSERT_EQ(theMessageBus, access.Bus());
    UGCSpace::CDataStreamMsgSender before(7);
    ASSERT_TRUE(before.Attach());
    EXPECT_TRUE(before.Post());  // refused (no "orvclipcore"), which it accepts
    const int64_t calls = access.Counters().busCalls;
    EXPECT_GT(calls, 0);

    lib.reset();
    EXPECT_EQ(theMessageBus, nullptr);
    ExpectEverySenderGivesUp();
    EXPECT_EQ(access.Counters().busCalls, calls);
    EXPECT_EQ(access.Counters().liveBlocks, 0);
}

}  // namespace
