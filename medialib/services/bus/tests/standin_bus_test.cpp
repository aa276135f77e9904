// The stand-in bus within one process: sends on the caller's thread, posts
// through one delivery thread, posts nobody takes, the counting allocator,
// and a module that goes away only after its calls have returned.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "mlsv/bus/bus_block.h"
#include "standin_bus_access.h"
#include "test_module.h"

namespace {

// Each test message has subtype 6 and the given type. The caller owns the block until it frees it
// or hands it to PostMessage.
void* Message(IMessageBus* bus, int32_t type) {
    BusBlockOptions options;
    options.type = type;
    options.subtype = 6;
    return AllocBusMessage(bus, options);
}

TEST(StandinBus, SendsRunOnTheCallersThreadAndPostsOnOneDeliveryThread) {
    StandinBusAccess access;
    ASSERT_TRUE(access.Ok());
    IMessageBus* bus = access.Bus();
    // The answer runs inside SendMessage, on the sending thread. It builds the reply block that
    // the test reads and then frees.
    TestModule module(access.BlockSizeFunction(), [&](const BusMessageView& request) -> void* {
        BusBlockOptions reply;
        reply.sender = "peer";
        reply.type = request.type;
        reply.subtype = 6;
        return AllocBusReply(bus, reply);
    });
    // A successful registration takes one reference on the module. The failed second registration
    // under the same name leaves the count at 1, which the unregistration check below relies on.
    ASSERT_EQ(bus->lpVtbl->RegisterModule(bus, "peer", module.Interface()), 0);
    EXPECT_EQ(module.References(), 1);
    EXPECT_NE(bus->lpVtbl->RegisterModule(bus, "peer", module.Interface()), 0);  // taken

    void* request = Message(bus, 1);
    void* reply = nullptr;
    EXPECT_EQ(bus->lpVtbl->SendMessage(bus, "peer", request, &reply), 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(ReadBusReply(reply).type, 1);
    bus->lpVtbl->FreeMessage(bus, reply);
    bus->lpVtbl->FreeMessage(bus, request);

    // Ten posts carry types 10 to 19, and the test keeps none of these blocks. WaitIdle blocks
    // until the delivery thread has handed them on, so Messages() is complete when read.
    for (int type = 10; type < 20; ++type) {
        EXPECT_EQ(bus->lpVtbl->PostMessage(bus, "peer", Message(bus, type)), 0);
    }
    access.WaitIdle();
    const auto messages = module.Messages();
    // 11 is one send plus ten posts. Entry i holds type 9 + i, so i = 1 gives 10 and i = 10 gives
    // 19, which checks delivery order. Every post must share one thread that is not the test's.
    ASSERT_EQ(messages.size(), 11u);
    EXPECT_TRUE(messages[0].sent);
    EXPECT_EQ(messages[0].thread, std::this_thread::get_id());
    for (size_t i = 1; i < messages.size(); ++i) {
        EXPECT_FALSE(messages[i].sent);
        EXPECT_EQ(messages[i].View().type, static_cast<int32_t>(9 + i));  // in order
        EXPECT_NE(messages[i].thread, std::this_thread::get_id());
        EXPECT_EQ(messages[i].thread, messages[1].thread);
    }
    // Unregistering drops the registration reference. liveBlocks 0 shows that the request, the
    // reply and all ten posted blocks were freed.
    EXPECT_EQ(bus->lpVtbl->UnregisterModule(bus, "peer"), 0);
    EXPECT_EQ(module.References(), 0);
    EXPECT_EQ(access.Counters().liveBlocks, 0);
}

TEST(StandinBus, APostNobodyTakesIsRefusedAndFreed) {
    StandinBusAccess access;
    IMessageBus* bus = access.Bus();
    // A refused post still takes its block. The test frees neither of these two, yet it expects
    // liveBlocks 0 and refusedPosts exactly 2.
    EXPECT_NE(bus->lpVtbl->PostMessage(bus, "nobody", Message(bus, 1)), 0);
    EXPECT_NE(bus->lpVtbl->PostMessage(bus, nullptr, Message(bus, 1)), 0);
    // reply starts out non-null, pointing at itself, so the check below shows that a failed send
    // sets it to null. A sent request, unlike a post, remains the caller's to free.
    void* reply = &reply;
    void* request = Message(bus, 1);
    EXPECT_NE(bus->lpVtbl->SendMessage(bus, "nobody", request, &reply), 0);
    EXPECT_EQ(reply, nullptr);
    bus->lpVtbl->FreeMessage(bus, request);
    const DerozStandinCounters counters = access.Counters();
    EXPECT_EQ(counters.refusedPosts, 2);
    EXPECT_EQ(counters.liveBlocks, 0);
    EXPECT_EQ(counters.badFrees, 0);
}

TEST(StandinBus, TheAllocatorCountsAndCatchesBadFrees) {
    StandinBusAccess access;
    IMessageBus* bus = access.Bus();
    void* block = bus->lpVtbl->AllocMessage(bus, 300);
    ASSERT_NE(block, nullptr);
    // The allocator reports the requested 300 bytes, and the last of them reads zero.
    EXPECT_EQ(access.BlockSize(block), 300u);
    EXPECT_EQ(static_cast<uint8_t*>(block)[299], 0);
    EXPECT_EQ(access.Counters().liveBlocks, 1);
    bus->lpVtbl->FreeMessage(bus, block);
    // The second free and the free of a stack address are each counted as bad frees (2 in all).
    // frees counts only the first, valid free.
    bus->lpVtbl->FreeMessage(bus, block);  // twice
    int local = 0;
    bus->lpVtbl->FreeMessage(bus, &local);  // never the bus's
    // One byte over 64 MiB is refused with null and, as the counters below expect, is not counted
    // as an allocation.
    EXPECT_EQ(bus->lpVtbl->AllocMessage(bus, (64u << 20) + 1), nullptr);
    // The next allocation is made to fail, so allocations stays at 1, the 300-byte block.
    access.FailAllocations(1);
    EXPECT_EQ(bus->lpVtbl->AllocMessage(bus, 4), nullptr);
    const DerozStandinCounters counters = access.Counters();
    EXPECT_EQ(counters.allocations, 1);
    EXPECT_EQ(counters.frees, 1);
    EXPECT_EQ(counters.liveBlocks, 0);
    EXPECT_EQ(counters.badFrees, 2);
}

TEST(StandinBus, UnregisteringWaitsForACallInProgress) {
    StandinBusAccess access;
    IMessageBus* bus = access.Bus();
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The answer signals entry and then blocks until released, keeping a send in progress inside
    // the module.
    TestModule module(access.BlockSizeFunction(), [&](const BusMessageView&) -> void* {
        entered.set_value();
        released.wait();
        return nullptr;
    });
    bus->lpVtbl->RegisterModule(bus, "slow", module.Interface());
    std::thread caller([&] {
        void* request = Message(bus, 1);
        void* reply = nullptr;
        bus->lpVtbl->SendMessage(bus, "slow", request, &reply);
        bus->lpVtbl->FreeMessage(bus, request);
    });
    // Waiting for entry ensures UnregisterModule starts only while the call is inside the module.
    entered.get_future().wait();
    std::atomic<bool> unregistered{false};
    std::thread unregister([&] {
        bus->lpVtbl->UnregisterModule(bus, "slow");
        unregistered = true;
    });
    // After 100 ms the unregister thread must still be blocked, with the registration reference
    // held. Releasing the answer lets the send return, and only then may unregistering finish and
    // drop the count to 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(unregistered.load());
    EXPECT_EQ(module.References(), 1);
    release.set_value();
    caller.join();
    unregister.join();
    EXPECT_TRUE(unregistered.load());
    EXPECT_EQ(module.References(), 0);
}

}  // namespace
