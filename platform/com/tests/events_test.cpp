// Events: fired on the owning thread they reach the sink at once; fired on
// another thread they are queued to the owner's message reading, in order,
// and a sink unadvised before delivery never gets them.
#include <thread>
#include <vector>

#include "platform/com/event_sink.h"
#include "platform/ui/message.h"
#include "probe_fixture.h"

using namespace plat;
using namespace plat::com;

namespace {

class EventsTest : public probe::ProbeTest {
protected:
    // The sink records each Tick argument. An event without exactly one argument is recorded as
    // -1, so a malformed event shows up in the list.
    ComPtr<DispatchEventSink> NewSink(std::vector<int32_t>* received) {
        ComPtr<DispatchEventSink> sink(new DispatchEventSink(probe::kEventsIid));
        sink->On(probe::kTick, [received](const DispatchArgs& args) {
            received->push_back(args.size() == 1 ? args[0].lVal : -1);
        });
        return sink;
    }
};

TEST_F(EventsTest, EventsFromAWorkerReachTheLoopThreadInOrder) {
    ComPtr<IDispatch> object = NewObject();
    std::vector<int32_t> received;
    ComPtr<DispatchEventSink> sink = NewSink(&received);
    ASSERT_EQ(sink->Connect(object.Get()), S_OK);
    // A sink that is already connected refuses a second connection.
    EXPECT_EQ(sink->Connect(object.Get()), E_UNEXPECTED);

    ASSERT_EQ(CallMethod(object.Get(), probe::kFireNow, Args(ComVariant::I4(100))), S_OK);
    // An event fired on the owner's thread calls the sink synchronously.
    EXPECT_EQ(received, std::vector<int32_t>{100}) << "the owner's own events arrive at once";

    received.clear();
    // The worker fires 50 Ticks numbered 1 to 50. None is delivered until the owner pumps
    // messages.
    ASSERT_EQ(CallMethod(object.Get(), probe::kFireFromWorker, Args(ComVariant::I4(50))), S_OK);
    EXPECT_TRUE(received.empty()) << "queued until the loop reads messages";
    probe::PumpMessages();
    std::vector<int32_t> expected;
    for (int i = 1; i <= 50; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(received, expected);
    EXPECT_EQ(sink->Disconnect(), S_OK);
    // A second disconnect answers S_FALSE, since there is nothing left to disconnect.
    EXPECT_EQ(sink->Disconnect(), S_FALSE);
}

TEST_F(EventsTest, ASinkUnadvisedBeforeDeliveryNeverGetsQueuedEvents) {
    ComPtr<IDispatch> object = NewObject();
    std::vector<int32_t> dropped;
    std::vector<int32_t> kept;
    ComPtr<DispatchEventSink> leaving = NewSink(&dropped);
    ComPtr<DispatchEventSink> staying = NewSink(&kept);
    ASSERT_EQ(leaving->Connect(object.Get()), S_OK);
    ASSERT_EQ(staying->Connect(object.Get()), S_OK);

    ASSERT_EQ(CallMethod(object.Get(), probe::kFireFromWorker, Args(ComVariant::I4(20))), S_OK);
    // Unadvising between the firing and the pump discards the events queued for this sink, while
    // the other sink still gets all 20.
    ASSERT_EQ(leaving->Disconnect(), S_OK);
    probe::PumpMessages();
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(kept.size(), 20u);

    // A sink advised after the firing does not get what was fired before.
    ASSERT_EQ(CallMethod(object.Get(), probe::kFireFromWorker, Args(ComVariant::I4(3))), S_OK);
    // A sink re-advised after a firing gets none of that firing's 3 events, while the staying sink
    // grows from 20 to 23.
    ASSERT_EQ(leaving->Connect(object.Get()), S_OK);
    probe::PumpMessages();
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(kept.size(), 23u);
    leaving->Disconnect();
    staying->Disconnect();
}

TEST_F(EventsTest, ConnectionPointsAnswerForTheirInterfaceOnly) {
    ComPtr<IDispatch> object = NewObject();
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(object.As(&container), S_OK);
    ComPtr<IConnectionPoint> point;
    // The container offers a point only for the events interface, not for IDispatch itself.
    EXPECT_EQ(container->FindConnectionPoint(IDispatch::kIid, point.Put()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(probe::kEventsIid, point.Put()), S_OK);
    Iid iid;
    point->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, probe::kEventsIid);
    uint32_t cookie = 0;
    // An object that is no sink of these events cannot connect.
    EXPECT_EQ(point->Advise(object.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
    // A cookie that no Advise returned is refused.
    EXPECT_EQ(point->Unadvise(12345), CONNECT_E_NOCONNECTION);
}

}  // namespace
