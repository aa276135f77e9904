// The bus between processes: a send to a module of buspeer gets its
// scripted reply, a post reaches it, its posts reach a module here, and a
// process of another user can reach neither end.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <filesystem>

#include "bus_standin/buspeer_process.h"
#include "mlsv/bus/message_bus_lib.h"
#include "mlsv/bus/upload_senders.h"
#include "record_kinds.h"
#include "saved_environment.h"
#include "standin_bus_access.h"
#include "test_module.h"

namespace fs = std::filesystem;

namespace {

using record_kinds::Hex;

// The test folder named by VXT_ROOT; each peer runs there unless its options say otherwise.
std::string Root() {
    return std::getenv("VXT_ROOT");
}

BusPeerOptions PeerOptions(const std::string& script) {
    BusPeerOptions options;
    options.program = StandinBusAccess::ProgramFolder() + "/buspeer";
    options.script = script;
    options.folder = Root();
    return options;
}

TEST(BusAcrossProcesses, RequestsAndPostsTravelBothWays) {
    tagUploadProgress progress;
    progress.flags = 1;
    progress.key = u"C:\\v.mp4";
    progress.uploadId = 77;
    progress.progress = 0.5f;
    progress.uploadedBytes = 10;
    progress.fileSize = 20;
    progress.textA = u"key";
    const auto progressPayload = record_kinds::Encode(WriteUploadProgress, progress);
    tagUploadFileList list;
    list.entries = {record_kinds::SampleEntry(1)};
    const auto listPayload = record_kinds::Encode(WriteUploadFileList, list);

    BusPeerProcess peer;
    ASSERT_TRUE(
        peer.Start(PeerOptions("module orvclipcore\n"
                               "reply 5 6 hex:" +
                               Hex(progressPayload) +
                               "\n"
                               "reply 3 none\n"
                               "post on 7 reelbox 8 6 hex:" +
                               Hex(listPayload) + "\n")))
        << peer.Log();

    StandinBusAccess access;
    ASSERT_TRUE(access.Ok());
    CMessageBusLib lib;  // no registry key: the stand-in beside the program
    ASSERT_EQ(theMessageBus, access.Bus());
    // reelbox is the local module that receives the peer's scripted post.
    TestModule reelbox(access.BlockSizeFunction());
    theMessageBus->lpVtbl->RegisterModule(theMessageBus, "reelbox", reelbox.Interface());

    // The progress request goes out as type 5, so its reply is the scripted progress record,
    // decoded into the response.
    UGCSpace::CRequestUploadFileProgressMsgSender request;
    request.SetKey(u"C:\\v.mp4");
    ASSERT_TRUE(request.Attach());
    UGCSpace::CUploadFileProgressReponse response;
    ASSERT_TRUE(request.Send(&response));
    EXPECT_EQ(response.GetUploadId(), 77);
    EXPECT_EQ(response.GetProgress(), 0.5f);
    EXPECT_EQ(response.GetText1(), u"key");

    UGCSpace::CUploadFileCommandRequestMsgSender command;
    command.SetKey(u"C:\\v.mp4");
    command.SetCommand(2);
    ASSERT_TRUE(command.Attach());
    UGCSpace::CUploadFileCommandResponse commandResponse;
    EXPECT_FALSE(command.Send(&commandResponse));  // scripted: no reply

    tagUploadDialogInfo dialog = record_kinds::SampleDialog();
    UGCSpace::CAddUploadFileRequestMsgSender add;
    add.SetDialogInfo(&dialog);
    ASSERT_TRUE(add.Attach());
    EXPECT_TRUE(add.Post());
    // A bare type-7 post sets off the peer's post to reelbox.
    UGCSpace::CDataStreamMsgSender loaded(7);
    ASSERT_TRUE(loaded.Attach());
    EXPECT_TRUE(loaded.Post());

    ASSERT_TRUE(reelbox.WaitFor(1));
    const auto messages = reelbox.Messages();
    // Only the first message is looked at; WaitFor(1) waited for it.
    const BusMessageView injected = messages[0].View();
    EXPECT_EQ(injected.sender, "orvclipcore");
    EXPECT_EQ(injected.type, 8);
    tagUploadFileList received;
    CDataStream stream = PayloadStream(injected.payload, injected.length);
    ReadUploadFileList(stream, &received);
    ASSERT_EQ(received.entries.size(), 1u);
    EXPECT_EQ(received.entries[0].urlKey, list.entries[0].urlKey);

    tagUploadRequestList requests;
    requests.flags = 1;
    requests.items = {MakeUploadRequestItem(dialog)};
    const std::string log = peer.Log();
    EXPECT_NE(log.find("recv orvclipcore send from=reelbox type=5 subtype=6"), std::string::npos);
    EXPECT_NE(log.find("replied orvclipcore type=5 subtype=6 length=" +
                       std::to_string(progressPayload.size())),
              std::string::npos);
    // The add post must arrive with a length equal to the item's own length plus 10, and with a
    // payload equal to a local encoding of the same one-item list. MakeUploadRequestItem's length
    // and the writers therefore have to agree.
    EXPECT_NE(log.find("recv orvclipcore post from=reelbox type=1 subtype=6 length=" +
                       std::to_string(10 + requests.items[0].length) +
                       " payload=" + Hex(record_kinds::Encode(WriteUploadRequestList, requests))),
              std::string::npos)
        << log;
    // Its post is logged once the bus has answered it.
    EXPECT_TRUE(peer.WaitForLine("posted orvclipcore reelbox type=8 result=0"));

    // After reelbox leaves and the bus is idle, every block of the requests, replies and posts
    // must have been freed, with no bad frees.
    theMessageBus->lpVtbl->UnregisterModule(theMessageBus, "reelbox");
    access.WaitIdle();
    EXPECT_EQ(access.Counters().liveBlocks, 0);
    EXPECT_EQ(access.Counters().badFrees, 0);
}

// A post to a module of a peer that has stopped fails with a nonzero result, and the block of the
// failed post is freed as well.
TEST(BusAcrossProcesses, AModuleThatLeftIsUnknownAgain) {
    BusPeerProcess peer;
    ASSERT_TRUE(peer.Start(PeerOptions("module orvclipcore\n")));
    StandinBusAccess access;
    IMessageBus* bus = access.Bus();
    auto post = [&] {
        BusBlockOptions options;
        options.type = 7;
        return bus->lpVtbl->PostMessage(bus, "orvclipcore", AllocBusMessage(bus, options));
    };
    EXPECT_EQ(post(), 0);
    peer.Stop();
    EXPECT_NE(post(), 0);
    EXPECT_EQ(access.Counters().liveBlocks, 0);
}

// As root: a process that has dropped to another user finds the way to a
// root process's socket (a hard link into its own bus folder, the socket
// opened to all); both ends still refuse each other.
TEST(BusAcrossProcesses, AnotherUsersProcessIsRefusedAtBothEnds) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to start a process of another user";
    }
    const passwd* nobody = getpwnam("nobody");
    // Falls back to id 65534 when no nobody entry exists.
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
    // Each end's runtime folder lies in its own root, not in this binary's
    // session folder.
    const vxt_test::SavedEnvironment session{"VXT_RUNTIME_DIR"};
    // With the variable unset, each end derives its runtime folder from its own root.
    unsetenv("VXT_RUNTIME_DIR");

    BusPeerProcess server;
    ASSERT_TRUE(server.Start(PeerOptions("module peermod\nreply 5 6 hex:01000000\n")));
    const fs::path socket =
        fs::path(Root()) / "run" / "bus" / ("p-" + std::to_string(server.Pid()) + ".sock");
    ASSERT_TRUE(fs::exists(socket));

    // The other user's root, runtime and bus folders; the way to them.
    const fs::path other = fs::path(Root()) / "other";
    const fs::path otherBus = other / "run" / "bus";
    fs::create_directories(otherBus);
    // Each folder is handed to the other user and closed to everyone else with mode 0700.
    for (const fs::path& folder : {other, other / "run", otherBus}) {
        ASSERT_EQ(chown(folder.c_str(), uid, gid), 0);
        chmod(folder.c_str(), 0700);
    }
    // Mode 0711 lets the other user pass through the root without listing it.
    chmod(Root().c_str(), 0711);
    const fs::path linked = otherBus / socket.filename();
    // The hard link shares the socket's inode, so the chmod to 0777 opens the server's socket
    // itself.
    ASSERT_EQ(link(socket.c_str(), linked.c_str()), 0);
    chmod(linked.c_str(), 0777);
    // A relative link named m-peermod points at the socket's file name beside it.
    fs::create_symlink(socket.filename(), otherBus / "m-peermod");

    // The probe runs as the other user with its own root and, after 100, sends type 5 to peermod.
    BusPeerOptions options = PeerOptions("module probe\nsend after 100 peermod 5 6 hex:01000000\n");
    options.folder = other.string();
    options.name = "probe";
    options.environment = {"VXT_ROOT=" + other.string()};
    options.user = uid;
    options.group = gid;
    BusPeerProcess client;
    ASSERT_TRUE(client.Start(options)) << client.Log();
    ASSERT_TRUE(client.WaitForLine("sent probe peermod")) << client.Log();
    // The send fails with result 1 and no reply, and each side logs its own refusal.
    EXPECT_NE(client.Log().find("sent probe peermod type=5 result=1 reply=none"), std::string::npos)
        << client.Log();
    EXPECT_NE(client.Log().find("event refused to call a process of user 0"), std::string::npos);
    ASSERT_TRUE(server.WaitForLine("event refused a connection from user " + std::to_string(uid)))
        << server.Log();
    // The server never logs a receipt for peermod.
    EXPECT_EQ(server.Log().find("recv peermod"), std::string::npos);
}

}  // namespace
