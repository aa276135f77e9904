// The outbound pipe of one instance, as a server that streams to one reader
// at a time uses it: clients before the wait, a second client refused, the
// end of a client seen by the writer without a signal, disconnect and
// re-arm, the reading end, and a small send buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/named_pipe.h"
#include "thread_test_support.h"

namespace {

using plat::NamedPipeClient;
using plat::NamedPipeServer;
using plat::PipeAccess;
using plat::PipeStatus;

constexpr const char* kName = "\\\\.\\pipe\\outbound_test";

std::unique_ptr<NamedPipeServer> ServeOutbound() {
    plat::PipeServerOptions options;
    options.access = PipeAccess::Outbound;
    options.maxInstances = 1;
    options.defaultTimeoutMs = 1000;
    return NamedPipeServer::Create(kName, options);
}

std::unique_ptr<NamedPipeClient> Reader(uint32_t timeoutMs = 1000, PipeStatus* status = nullptr) {
    return NamedPipeClient::Connect(kName, timeoutMs, PipeAccess::Outbound, status);
}

std::string ReadSome(NamedPipeClient& client) {
    char buffer[256];
    size_t read = 0;
    EXPECT_EQ(client.Read(buffer, sizeof buffer, &read), PipeStatus::Ok);
    return std::string(buffer, read);
}

TEST(OutboundPipe, OneClientAtATimeAndTheNextAfterADisconnect) {
    auto server = ServeOutbound();
    ASSERT_TRUE(server);
    // The reader connects before the server waits: the wait counts it.
    auto first = Reader();
    ASSERT_TRUE(first);
    ASSERT_EQ(server->WaitForClient(), PipeStatus::Ok);
    ASSERT_EQ(server->Write("one", 3), PipeStatus::Ok);
    EXPECT_EQ(ReadSome(*first), "one");

    // The one instance is taken: a second reader is refused after its wait.
    PipeStatus status = PipeStatus::Ok;
    EXPECT_FALSE(Reader(50, &status));
    EXPECT_EQ(status, PipeStatus::Busy);
    EXPECT_EQ(server->WaitForClient(), PipeStatus::Ok);  // still the first

    // The first reader leaves: the next write fails without a signal.
    first.reset();
    PipeStatus written = PipeStatus::Ok;
    for (int i = 0; i < 100 && written == PipeStatus::Ok; ++i) {
        written = server->Write("lost", 4);
    }
    EXPECT_EQ(written, PipeStatus::Closed);

    // A reader that waits meanwhile gets in as soon as the server disconnects.
    std::unique_ptr<NamedPipeClient> second;
    std::thread connector([&] { second = Reader(5000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(server->Disconnect(), PipeStatus::Ok);
    connector.join();
    ASSERT_TRUE(second);
    ASSERT_EQ(server->WaitForClient(), PipeStatus::Ok);
    ASSERT_EQ(server->Write("two", 3), PipeStatus::Ok);
    EXPECT_EQ(ReadSome(*second), "two");  // nothing of the lost write
}

TEST(OutboundPipe, TheReaderSeesTheEndWhenTheServerLetsItGo) {
    auto server = ServeOutbound();
    ASSERT_TRUE(server);
    auto reader = Reader();
    ASSERT_TRUE(reader);
    ASSERT_EQ(server->WaitForClient(), PipeStatus::Ok);
    ASSERT_EQ(server->Write("tail", 4), PipeStatus::Ok);
    ASSERT_EQ(server->Disconnect(), PipeStatus::Ok);
    EXPECT_EQ(ReadSome(*reader), "tail");
    EXPECT_FALSE(reader->IsPeerGone());
    EXPECT_EQ(ReadSome(*reader), "");
    EXPECT_TRUE(reader->IsPeerGone());
    // A reading end does not write.
    EXPECT_EQ(reader->Write("x", 1), PipeStatus::AccessDenied);
}

TEST(OutboundPipe, AWriteCompletesInTheSmallBufferAndThenWaitsForTheReader) {
    auto server = ServeOutbound();
    ASSERT_TRUE(server);
    auto reader = Reader();
    ASSERT_TRUE(reader);
    ASSERT_EQ(server->WaitForClient(), PipeStatus::Ok);

    // About one batch of packets fits without the reader reading.
    const std::string batch(19 * 188, 'b');
    ASSERT_EQ(server->Write(batch.data(), batch.size()), PipeStatus::Ok);

    // Much more does not: the writer waits until the reader takes it.
    const std::string big(256 * 1024, 'x');
    std::atomic<bool> done{false};
    PipeStatus status = PipeStatus::Failed;
    std::thread writer([&] {
        status = server->Write(big.data(), big.size());
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done);
    size_t total = 0;
    std::string chunk(65536, '\0');
    while (total < batch.size() + big.size()) {
        size_t read = 0;
        ASSERT_EQ(reader->Read(chunk.data(), chunk.size(), &read), PipeStatus::Ok);
        ASSERT_GT(read, 0u);
        total += read;
    }
    writer.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(status, PipeStatus::Ok);
}

TEST(OutboundPipe, CloseEndsAWriteThatWaitsForAReader) {
    auto server = ServeOutbound();
    ASSERT_TRUE(server);
    auto reader = Reader();
    ASSERT_TRUE(reader);
    ASSERT_EQ(server->WaitForClient(), PipeStatus::Ok);
    const std::string big(1024 * 1024, 'x');
    PipeStatus status = PipeStatus::Ok;
    std::thread writer([&] { status = server->Write(big.data(), big.size()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server->Close();
    writer.join();
    EXPECT_EQ(status, PipeStatus::Closed);
    // The name is free again: no server, no waiting.
    PipeStatus connect = PipeStatus::Ok;
    EXPECT_FALSE(Reader(1000, &connect));
    EXPECT_EQ(connect, PipeStatus::NotFound);
}

}  // namespace
