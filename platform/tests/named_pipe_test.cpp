/*
 * Checks the named pipe layer, whose servers and clients meet at a socket file. It covers names
 * matched without regard to case, queued clients served one after another, reads that take at most
 * a buffer's worth of a message and drop the rest, and a live name that cannot be served twice. It
 * also covers takeover of a dead server's socket, refusal of other users, Close ending a blocked
 * wait, and rejection of bad names. Most exchanges follow the monitor's order: WaitForClient, one
 * Read, then Disconnect.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/named_pipe.h"

namespace {

using plat::NamedPipeClient;
using plat::NamedPipeServer;
using plat::PipeStatus;

constexpr const char* kName = "\\\\.\\pipe\\mornitor";

// Allows up to ten instances, so several clients can connect before the server accepts any; status
// receives the reason when Create returns null.
std::unique_ptr<NamedPipeServer> Serve(const char* name = kName, PipeStatus* status = nullptr) {
    plat::PipeServerOptions options;
    options.maxInstances = 10;
    return NamedPipeServer::Create(name, options, status);
}

// Connects as a writing-only client with a one-second timeout and sends the whole text; the client
// closes when it goes out of scope, and the test shows the data is still there for the server to
// read.
PipeStatus Send(const std::string& name, const std::string& text) {
    PipeStatus status = PipeStatus::Failed;
    auto client = NamedPipeClient::Connect(name, 1000, plat::PipeAccess::Inbound, &status);
    if (!client) {
        // The connect status is passed back unchanged, so callers can tell NotFound or
        // AccessDenied apart from a failed write.
        return status;
    }
    return client->Write(text.data(), text.size());
}

// One connection as the monitor serves it: wait, read once, disconnect.
std::string ReadOne(NamedPipeServer& server, size_t size) {
    EXPECT_EQ(server.WaitForClient(), PipeStatus::Ok);
    std::string buffer(size, '\0');
    size_t read = 0;
    EXPECT_EQ(server.Read(buffer.data(), buffer.size(), &read), PipeStatus::Ok);
    EXPECT_EQ(server.Disconnect(), PipeStatus::Ok);
    // Keeps only the bytes actually read and drops the unused rest of the buffer.
    return buffer.substr(0, read);
}

TEST(NamedPipe, ClientsInARowAreServedOneAfterTheOther) {
    auto server = Serve();
    ASSERT_TRUE(server);
    size_t available = 0;
    // With no client yet, Peek reports NotConnected rather than zero bytes.
    EXPECT_EQ(server->Peek(&available), PipeStatus::NotConnected);

    // Both connect before the server gets to them; the second waits its turn.
    ASSERT_EQ(Send(kName, "msgQuit"), PipeStatus::Ok);
    // This name differs from kName only in case, yet it reaches the same server.
    ASSERT_EQ(Send("\\\\.\\PIPE\\Mornitor", "a.exe;b.exe"), PipeStatus::Ok);
    EXPECT_EQ(ReadOne(*server, 1024), "msgQuit");
    EXPECT_EQ(ReadOne(*server, 1024), "a.exe;b.exe");
    // After the last disconnect, nothing is connected again.
    EXPECT_EQ(server->Peek(&available), PipeStatus::NotConnected);
}

TEST(NamedPipe, OneReadTakesAWholeMessageUpToItsSize) {
    auto server = Serve();
    ASSERT_TRUE(server);
    const std::string exact(1024, 'x');
    std::string longer(1500, 'y');
    // Marks the last byte that fits in a 1024-byte read, so the check below shows the cut falls
    // exactly there.
    longer[1023] = 'z';
    ASSERT_EQ(Send(kName, exact), PipeStatus::Ok);
    ASSERT_EQ(Send(kName, longer), PipeStatus::Ok);
    EXPECT_EQ(ReadOne(*server, 1024), exact);
    EXPECT_EQ(ReadOne(*server, 1024), longer.substr(0, 1024));  // the rest is dropped
}

TEST(NamedPipe, PeekSeesWaitingBytesAndAnEmptyConnectionReadsAsNothing) {
    auto server = Serve();
    ASSERT_TRUE(server);
    auto client = NamedPipeClient::Connect(kName, 1000);
    ASSERT_TRUE(client);
    ASSERT_EQ(client->Write("abc", 3), PipeStatus::Ok);
    ASSERT_EQ(server->WaitForClient(), PipeStatus::Ok);
    size_t available = 0;
    // The written bytes may arrive late, so Peek is polled up to 100 times until it sees any.
    for (int i = 0; i < 100 && available == 0; ++i) {
        ASSERT_EQ(server->Peek(&available), PipeStatus::Ok);
    }
    EXPECT_EQ(available, 3u);
    ASSERT_EQ(server->Disconnect(), PipeStatus::Ok);

    // Connected and closed without a byte.
    NamedPipeClient::Connect(kName, 1000).reset();
    ASSERT_EQ(server->WaitForClient(), PipeStatus::Ok);
    char buffer[16];
    size_t read = 99;
    // A peer that left without sending anything reads as Ok with zero bytes, not as an error; read
    // starts at 99 to prove the call sets it.
    EXPECT_EQ(server->Read(buffer, sizeof buffer, &read), PipeStatus::Ok);
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(server->IsPeerGone());
}

TEST(NamedPipe, ServerWritesAndTheClientReads) {
    auto server = Serve();
    ASSERT_TRUE(server);
    auto client = NamedPipeClient::Connect(kName, 1000, plat::PipeAccess::Duplex);
    ASSERT_TRUE(client);
    ASSERT_EQ(server->WaitForClient(), PipeStatus::Ok);
    ASSERT_EQ(server->Write("hello", 5), PipeStatus::Ok);
    char buffer[16];
    size_t read = 0;
    ASSERT_EQ(client->Read(buffer, sizeof buffer, &read), PipeStatus::Ok);
    EXPECT_EQ(std::string(buffer, read), "hello");
    // A writing-only end does not read.
    auto writer = NamedPipeClient::Connect(kName, 1000, plat::PipeAccess::Inbound);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->Read(buffer, sizeof buffer, &read), PipeStatus::AccessDenied);
}

TEST(NamedPipe, ALiveNameCannotBeCreatedAgainInAnyCase) {
    auto server = Serve();
    ASSERT_TRUE(server);
    PipeStatus status = PipeStatus::Ok;
    // Only the case of the name differs, and it still counts as in use.
    EXPECT_FALSE(Serve("\\\\.\\pipe\\MORNITOR", &status));
    EXPECT_EQ(status, PipeStatus::NameInUse);

    // Another process cannot take it either.
    const pid_t child = fork();
    if (child == 0) {
        PipeStatus childStatus = PipeStatus::Ok;
        // In the forked child only the exit code carries the result back, because gtest checks
        // made there would not reach the parent.
        const bool refused = !Serve(kName, &childStatus) && childStatus == PipeStatus::NameInUse;
        _exit(refused ? 0 : 1);
    }
    int wait = 0;
    ASSERT_EQ(waitpid(child, &wait, 0), child);
    EXPECT_EQ(WEXITSTATUS(wait), 0);

    // The socket is the user's alone.
    struct stat info {};
    // PipeSocketPath maps the pipe name to its socket file, whose mode keeps other users out.
    ASSERT_EQ(stat(plat::PipeSocketPath(kName)->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Dropping the server frees the name for a new one.
    server.reset();
    EXPECT_TRUE(Serve());
}

TEST(NamedPipe, TheSocketOfADeadServerIsTakenOver) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        auto server = Serve();
        const char created = server ? '1' : '0';
        (void)!write(ready[1], &created, 1);
        pause();  // killed below, as a crash would end it
        _exit(0);
    }
    char created = 0;
    // Waits until the child has created its server before killing it.
    ASSERT_EQ(read(ready[0], &created, 1), 1);
    ASSERT_EQ(created, '1');
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);

    // The file is still there, but nobody serves it.
    ASSERT_TRUE(std::filesystem::exists(*plat::PipeSocketPath(kName)));
    // A socket file with no live server reports NotFound, the same as a name nobody uses.
    EXPECT_EQ(Send(kName, "msgQuit"), PipeStatus::NotFound);

    // A new server takes over the stale socket and serves normally.
    auto server = Serve();
    ASSERT_TRUE(server);
    ASSERT_EQ(Send(kName, "msgNormal"), PipeStatus::Ok);
    EXPECT_EQ(ReadOne(*server, 1024), "msgNormal");
}

TEST(NamedPipe, AnotherUsersProcessIsNeitherServedNorWrittenTo) {
    // Switching to another user needs root, so without it the test is skipped.
    if (getuid() != 0) {
        GTEST_SKIP() << "needs root to run a process as another user";
    }
    auto server = Serve();
    ASSERT_TRUE(server);
    // Let the other user reach the socket at all (in this test's own root).
    const std::string socket = *plat::PipeSocketPath(kName);
    const std::filesystem::path folder = std::filesystem::path(socket).parent_path();
    // Sets each folder from the socket's own up to, but not including, the parent of VXT_ROOT to
    // 0755, and the socket to 0666, so only the server's own check can turn the other user away.
    for (std::filesystem::path p = folder; p != folder.root_path(); p = p.parent_path()) {
        if (p == std::filesystem::path(std::getenv("VXT_ROOT")).parent_path()) {
            break;
        }
        chmod(p.c_str(), 0755);
    }
    chmod(socket.c_str(), 0666);

    const pid_t child = fork();
    if (child == 0) {
        // Exit code 2 means the switch of user failed, kept apart from 1 for a wrong result.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(2);
        }
        PipeStatus status = PipeStatus::Ok;
        const bool refused =
            !NamedPipeClient::Connect(kName, 1000, plat::PipeAccess::Inbound, &status);
        // The client must fail with AccessDenied, not with NotFound or a timeout.
        _exit(refused && status == PipeStatus::AccessDenied ? 0 : 1);
    }
    int wait = 0;
    ASSERT_EQ(waitpid(child, &wait, 0), child);
    EXPECT_EQ(WEXITSTATUS(wait), 0);  // the client saw a server of another user

    // The server turned the other user's connection away and serves ours.
    ASSERT_EQ(Send(kName, "ours"), PipeStatus::Ok);
    EXPECT_EQ(ReadOne(*server, 16), "ours");
}

TEST(NamedPipe, CloseEndsAWaitOfAnotherThreadAndFreesTheName) {
    auto server = Serve();
    ASSERT_TRUE(server);
    PipeStatus waited = PipeStatus::Ok;
    std::thread waiter([&] { waited = server->WaitForClient(); });
    // Gives the waiter time to block in WaitForClient before Close is called.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server->Close();
    waiter.join();
    EXPECT_EQ(waited, PipeStatus::Closed);
    // After Close the name has no server, and a new server can be created under it.
    EXPECT_EQ(Send(kName, "x"), PipeStatus::NotFound);
    EXPECT_TRUE(Serve());
}

TEST(NamedPipe, NamesOutsideThePipeFolderAreRefused) {
    const struct {
        const char* name;
        PipeStatus status;
    } cases[] = {
        {"mornitor", PipeStatus::BadName},
        {"\\\\.\\pipe\\", PipeStatus::BadName},
        {"\\\\server\\pipe\\mornitor", PipeStatus::BadName},
        {"C:\\pipe\\mornitor", PipeStatus::BadName},
        {"\\\\.\\pipe\\nobody-serves-this", PipeStatus::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PipeStatus status = PipeStatus::Ok;
        // The ten-millisecond timeout keeps the unserved-name case short.
        EXPECT_FALSE(NamedPipeClient::Connect(c.name, 10, plat::PipeAccess::Inbound, &status));
        EXPECT_EQ(status, c.status);
    }
    PipeStatus status = PipeStatus::Ok;
    EXPECT_FALSE(Serve("\\\\.\\pipe\\", &status));
    EXPECT_EQ(status, PipeStatus::BadName);
    // Odd characters and long names still make one socket each.
    const std::string odd = "\\\\.\\pipe\\dtv/../\xD6\xD0 pipe";
    const std::string longName = "\\\\.\\pipe\\" + std::string(200, 'n');
    auto first = Serve(odd.c_str());
    auto second = Serve(longName.c_str());
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(Send(odd, "odd"), PipeStatus::Ok);
    EXPECT_EQ(ReadOne(*first, 16), "odd");
    EXPECT_EQ(Send(longName, "long"), PipeStatus::Ok);
    EXPECT_EQ(ReadOne(*second, 16), "long");
}

}  // namespace
