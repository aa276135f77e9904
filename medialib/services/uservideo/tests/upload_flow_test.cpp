// The whole user-video flow in one process on the stand-ins: a login
// loads the client, which answers the list request; the dialog's choice
// reaches the window; an add request sends the file to the user-video
// server with progress and a result; buspeer plays the vendor list control
// and the player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "bus_standin/buspeer_process.h"
#include "fake_list_window.h"
#include "mlsv/bus/message_bus_lib.h"
#include "mlsv/bus/upload_senders.h"
#include "mlsv/bus/upload_verify_poll.h"
#include "mlsv/uservideo/load_clipcore_task.h"
#include "mlsv/uservideo/reelbox_module.h"
#include "platform/paths.h"
#include "standin_bus_access.h"
#include "standin_files.h"
#include "update_server/update_server.h"

namespace fs = std::filesystem;

namespace {

// Gives the folder for the test's files, taken from the VXT_ROOT environment variable.
std::string Root() {
    return std::getenv("VXT_ROOT");
}

// The fixed seed 41 makes the content identical on every run, so the bytes the server receives can
// be compared with the file that was written.
std::string RandomBytes(size_t size) {
    std::mt19937 random(41);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    return bytes;
}

// The control's side of the flow, as the media tree window sets it up.
class ControlSide {
public:
    // Registers the bus module as "reelbox", creates the pool, loads and initialises the dialog
    // library, and sends the module's posts to the fake window. The destructor undoes these steps.
    ControlSide() {
        EXPECT_NE(theMessageBus, nullptr);
        theMessageBus->lpVtbl->RegisterModule(theMessageBus, "reelbox", &theBusModule);
        theThreadPool.Create(0, u"Reelbox theThreadPool");
        theUploadDialogApi.Load();
        theUploadDialogApi.Init();
        theBusModule.SetListWnd(&window);
    }
    // The window is detached before it is drained, so nothing posted after the drain reaches it.
    // The pool's items are dropped and the pool is stopped before either library is unloaded.
    ~ControlSide() {
        theBusModule.SetListWnd(nullptr);
        window.Drain();
        theMessageBus->lpVtbl->UnregisterModule(theMessageBus, "reelbox");
        theThreadPool.RemoveAllWorkItems();
        theThreadPool.StopAndWait(300);
        theClipcoreApi.Unload();
        theUploadDialogApi.Unload();
    }

    // Members are constructed before the constructor body runs, so busLibrary already exists when
    // the body checks and uses theMessageBus.
    CMessageBusLib busLibrary;
    // The list window that receives the module's posts through SetListWnd.
    FakeListWindow window;
};

}  // namespace

TEST(UploadFlow, LoginListChoiceAndUploadOnTheStandins) {
    standin::UpdateServer server(standin::ServerOptions{});
    ASSERT_TRUE(server.Start());
    const std::string video = Root() + "/holiday.avi";
    const std::string content = RandomBytes(1 << 20);
    std::ofstream(video, std::ios::binary) << content;
    const std::u16string videoPath = plat::ToWindowsPathW(video);
    // Points the client at the local server on its chosen port. With 131072-byte chunks, the
    // 1048576-byte file goes in 8 pieces, which matches the 8 progress messages expected later.
    WriteStandinScript("clipcore",
                       "user alice\nserver http://127.0.0.1:" + std::to_string(server.Port()) +
                           "\nrate 16777216\nchunk 131072\n");
    // Gives alice one earlier upload record; the list request below is expected to return exactly
    // this entry.
    std::ofstream(uservideo_standin::StandinFolder("clipcore") + "/uploads-alice")
        << "7|500|500|v7|earlier|C:\\earlier.avi\n";
    // Makes the dialog choose the new video with the title holiday, which the add record is later
    // checked against.
    WriteStandinScript("clipsender", "choose " + plat::Utf16ToUtf8(videoPath) + "|holiday\n");

    ControlSide control;
    FakeListWindow& window = control.window;

    // Login: the pool loads and starts the client, the window hears of it.
    theThreadPool.AddWorkItem(new CLoadClipcoreTask(window.GetListWindow()));
    ASSERT_TRUE(window.WaitFor(WM_MTL_CLIPCORE_LOADED));

    // The upload list request (type 7) comes back as the client's list.
    UGCSpace::CDataStreamMsgSender listRequest(7);
    ASSERT_TRUE(listRequest.Attach());
    ASSERT_TRUE(listRequest.Post());
    ASSERT_TRUE(window.WaitFor(WM_MTL_UPLOAD_LIST));
    // Last gives the payload of the most recent message of that type the window received.
    const auto* list = window.Last<tagUploadFileList>(WM_MTL_UPLOAD_LIST);
    ASSERT_EQ(list->entries.size(), 1u);
    EXPECT_EQ(list->entries[0].uploadId, 7);
    EXPECT_EQ(list->entries[0].item.filePath, u"C:\\earlier.avi");
    EXPECT_TRUE(list->entries[0].IsComplete());

    // The dialog's choice arrives as an add record.
    ASSERT_TRUE(theUploadDialogApi.ShowUploadDialog(u"alice", 100, 50, {u"C:\\earlier.avi"}));
    ASSERT_TRUE(window.WaitFor(WM_MTL_UPLOAD_ADD));
    // A local copy is kept because SetDialogInfo takes its address, and the sender uses that
    // address during Attach and Post.
    const tagUploadDialogInfo dialog = *window.Last<tagUploadDialogInfo>(WM_MTL_UPLOAD_ADD);
    EXPECT_EQ(dialog.filePath, videoPath);
    EXPECT_EQ(dialog.title, u"holiday");
    EXPECT_EQ(dialog.fileSize, 1 << 20);

    // The add request: the file travels to the server in chunks, with
    // progress on the way and a successful result at the end.
    UGCSpace::CAddUploadFileRequestMsgSender add;
    add.SetDialogInfo(&dialog);
    ASSERT_TRUE(add.Attach());
    ASSERT_TRUE(add.Post());
    // Waits for one state message, allowing up to 60000 for the whole file to travel in chunks.
    ASSERT_TRUE(window.WaitFor(WM_MTL_UPLOAD_STATE, 1, 60000));
    const auto* state = window.Last<tagUploadState>(WM_MTL_UPLOAD_STATE);
    EXPECT_EQ(state->key, videoPath);
    // State 0 is the successful result here; the refused and failed cases in the next test expect
    // 1.
    EXPECT_EQ(state->state, 0);
    // The 8 progress messages come from 1048576 / 131072, one per chunk.
    EXPECT_EQ(window.Count(WM_MTL_UPLOAD_PROGRESS), 8u);
    const auto* progress = window.Last<tagUploadProgress>(WM_MTL_UPLOAD_PROGRESS);
    EXPECT_EQ(progress->uploadedBytes, 1 << 20);
    EXPECT_FLOAT_EQ(progress->progress, 1.0f);

    std::string received;
    // The bodies, joined in arrival order, must equal the file, so the chunks must arrive in order
    // with none lost or doubled.
    for (const standin::RequestRecord& request : server.RequestsFor("/upload")) {
        EXPECT_EQ(request.method, "POST");
        received += request.body;
    }
    // Comparing with == keeps a failure message down to the byte count instead of printing two
    // megabyte strings.
    EXPECT_TRUE(received == content) << "received " << received.size() << " bytes";

    // A progress request afterwards answers from the client's list.
    UGCSpace::CRequestUploadFileProgressMsgSender progressRequest;
    progressRequest.SetKey(videoPath);
    UGCSpace::CUploadFileProgressReponse reply;
    ASSERT_TRUE(progressRequest.Attach());
    // Unlike Post, Send fills the reply, here with the client's count of uploaded bytes for the
    // key.
    ASSERT_TRUE(progressRequest.Send(&reply));
    EXPECT_EQ(reply.GetUploadedBytes(), 1 << 20);
    server.Stop();
}

// Runs three scripts, each on a fresh ControlSide and client. Every case ends in state 1:
// refuse-add with no progress, fail with one progress marked failed, and code 2 3 with three
// progress messages, the last not marked failed.
TEST(UploadFlow, RefusedAddAndFailedUpload) {
    standin::UpdateServer server(standin::ServerOptions{});
    ASSERT_TRUE(server.Start());
    const std::string video = Root() + "/clip.avi";
    std::ofstream(video, std::ios::binary) << RandomBytes(300000);
    tagUploadDialogInfo dialog;
    dialog.filePath = plat::ToWindowsPathW(video);
    const std::string serverLine = "server http://127.0.0.1:" + std::to_string(server.Port());
    struct Case {
        std::string script;
        int32_t state;
        size_t progress;
        int32_t failed;  // of the last progress
    };
    const Case cases[] = {
        {"refuse-add\n", 1, 0, 0},
        {"fail\n", 1, 1, 1},
        {"code 2 3\n", 1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The script is rewritten before ControlSide and LoadAndInitialize, so each case's client
        // starts with that case's script.
        WriteStandinScript("clipcore", serverLine + "\nchunk 131072\n" + c.script);
        ControlSide control;
        ASSERT_TRUE(theClipcoreApi.LoadAndInitialize());
        UGCSpace::CAddUploadFileRequestMsgSender add;
        add.SetDialogInfo(&dialog);
        ASSERT_TRUE(add.Attach());
        ASSERT_TRUE(add.Post());
        ASSERT_TRUE(control.window.WaitFor(WM_MTL_UPLOAD_STATE));
        EXPECT_EQ(control.window.Last<tagUploadState>(WM_MTL_UPLOAD_STATE)->state, c.state);
        EXPECT_EQ(control.window.Count(WM_MTL_UPLOAD_PROGRESS), c.progress);
        if (c.progress > 0) {
            EXPECT_EQ(control.window.Last<tagUploadProgress>(WM_MTL_UPLOAD_PROGRESS)->failed,
                      c.failed);
        }
        // Removes the uploads record the case left behind, so the next case starts without it.
        fs::remove(uservideo_standin::StandinFolder("clipcore") + "/uploads-user");
    }
    server.Stop();
}

// Each case deletes the upload, requests the list, polls the verify value and sends a speed
// setting, all against a client loaded with that case's script.
TEST(UploadFlow, TheClientAnswersCommandsPollsAndSettings) {
    struct Case {
        std::string script;
        BOOL commandSent;
        int32_t resultCode;
        bool removed;  // the upload left the client's list
        float value;
    };
    const Case cases[] = {
        {"", TRUE, 0, true, 0.0f},
        {"code 3 7\nvalue C:\\v\\a.avi 0.75\n", TRUE, 7, false, 0.75f},
        {"no-reply 3\nno-reply 16\n", FALSE, -1, false, -1.0f},
        {"delay 3 200\n", TRUE, 0, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        WriteStandinScript("clipcore", c.script);
        // The record is rewritten in each case, so the delete always has an upload to act on.
        std::ofstream(uservideo_standin::StandinFolder("clipcore") + "/uploads-user")
            << "7|500|100|v7|clip|C:\\v\\a.avi\n";
        ControlSide control;
        ASSERT_TRUE(theClipcoreApi.LoadAndInitialize());

        UGCSpace::CUploadFileCommandRequestMsgSender command;
        command.SetKey(u"C:\\v\\a.avi");
        command.SetCommand(3);  // delete
        UGCSpace::CUploadFileCommandResponse response;
        ASSERT_TRUE(command.Attach());
        EXPECT_EQ(command.Send(&response), c.commandSent);
        if (c.commandSent) {
            EXPECT_EQ(response.GetResultCode(), c.resultCode);
            EXPECT_EQ(response.GetKey(), u"C:\\v\\a.avi");
        }
        UGCSpace::CDataStreamMsgSender listRequest(7);
        ASSERT_TRUE(listRequest.Attach());
        ASSERT_TRUE(listRequest.Post());
        ASSERT_TRUE(control.window.WaitFor(WM_MTL_UPLOAD_LIST));
        EXPECT_EQ(control.window.Last<tagUploadFileList>(WM_MTL_UPLOAD_LIST)->entries.empty(),
                  c.removed);

        // The value starts at -1 so a failed poll can be seen to leave it untouched. This is why
        // c.value >= 0 decides whether the poll is expected to succeed.
        float value = -1.0f;
        EXPECT_EQ(PollUploadVerifyValue(theMessageBus, u"C:\\v\\a.avi", &value),
                  c.value >= 0 ? TRUE : FALSE);
        EXPECT_FLOAT_EQ(value, c.value);

        tagUploadSpeedSetting speed{3, 512};
        UGCSpace::CSetUploadSetParam setting;
        setting.SetParam(&speed);
        ASSERT_TRUE(setting.Attach());
        // The setting is sent without a reply object; the client's log line confirms that it
        // arrived.
        EXPECT_TRUE(setting.Send(nullptr));
        EXPECT_TRUE(WaitForLog("clipcore", "setting limit_speed_up bytes 4"));
        theClipcoreApi.Unload();
        // Unloading and deleting the log inside the loop keeps the next case's WaitForLog from
        // matching this case's lines.
        std::filesystem::remove(uservideo_standin::StandinFolder("clipcore") + "/log");
    }
}

TEST(UploadFlow, VendorListAndPlayerFromAnotherProcess) {
    // The empty dialog script leaves the dialog library with nothing to choose.
    WriteStandinScript("clipsender", "");
    ControlSide control;
    BusPeerOptions options;
    options.program = StandinBusAccess::ProgramFolder() + "/buspeer";
    options.folder = Root();
    // The peer registers tessaly and then posts twice to reelbox. The first post carries the 5
    // expected in Levels, the second the file types expected in TypeTexts and in the dialog
    // library's log. The peer then registers zorbiant so that it can receive the control's text.
    options.script =
        "module tessaly\n"
        "post after 100 reelbox 20483 3 ascii:5\n"
        "post after 150 reelbox 20485 7 text:*.avi;*.rmvb\n"
        "module zorbiant\n";
    BusPeerProcess peer;
    ASSERT_TRUE(peer.Start(options));
    // Polls every 10 ms, for up to 20 seconds, until the types reach the window; the level post is
    // scheduled earlier in the script.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (control.window.TypeTexts().empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(control.window.Levels(), std::vector<int32_t>{5});
    EXPECT_EQ(control.window.TypeTexts(), std::vector<std::u16string>{u"*.avi;*.rmvb"});
    EXPECT_NE(StandinLog("clipsender").find("SetUploadFileType *.avi;*.rmvb"), std::string::npos);

    // The control's texts for the player arrive there.
    UGCSpace::CUnicodeTextMsgSender text(1001);
    text.SetReceiver("zorbiant");
    text.SetText(u"hello");
    ASSERT_TRUE(text.Attach());
    ASSERT_TRUE(text.Post());
    // The peer prints one line per message it receives, naming the receiving module, the sender
    // and the type.
    EXPECT_TRUE(peer.WaitForLine("recv zorbiant post from=reelbox type=1001 subtype=7"));
    peer.Stop();
}
