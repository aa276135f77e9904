// The broadcast-device layer over the simulated devices: a graph built by
// hand streams a file at its rate, a lost device raises its event, each step
// the simulator can fail fails where it should, the CA device logs and
// answers.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/bda/ks_property.h"
#include "platform/bda/running_objects.h"
#include "sim_graph_fixture.h"

namespace {

using namespace bda_test;
using Clock = std::chrono::steady_clock;

// Simulator setup shared by the tests: two tuners and four receiver components, followed by the
// extra lines. Each tuner line gives a name, a network kind and the number of receiver components
// the tuner needs.
std::string Config(const std::string& extra) {
    return "tuner = Cable A | dvbc | 2\n"
           "tuner = Terrestrial B | dvbt | 0\n"
           "receiver_components = 4\n" +
           extra;
}

// Polls every 5 ms until the condition holds or the time runs out. It returns in both cases, so
// callers check the condition again afterwards.
void WaitFor(const std::function<bool()>& done, int ms = 5000) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!done() && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(SimGraph, AHandBuiltGraphStreamsTheFileAtItsRateInOrder) {
    // 20 000 packets of 188 bytes make 3 760 000 bytes, which play for 7.52 s at 500 000 B/s, so
    // the stream is still flowing throughout the measurement.
    const auto stream = ClockedStream(20'000, 500'000.0);  // 3.76 MB, 7.5 s of play
    const auto path = WriteFile("rate.ts", stream);
    ASSERT_TRUE(
        bda::sim::Configure(Config("stream = 474000 | " + path + "\nsamples = random 100 9000\n")));
    // The counters are the process's: this case's share is the difference.
    const bda::sim::Counters before = bda::sim::GetCounters();

    HandBuiltGraph built;
    ASSERT_EQ(built.Build(u"Cable A", 2, 474'000), "");
    // The first look comes 200 ms in, so start-up delay stays outside the one-second window.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const size_t early = built.sink->Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const size_t late = built.sink->Count();
    built.graph->Stop();

    // 500 kB/s: about 500 kB in the second between the two looks.
    EXPECT_NEAR(static_cast<double>(late - early), 500'000.0, 120'000.0);
    const auto bytes = built.sink->Bytes();
    ASSERT_GE(bytes.size(), 1000u);
    // std::equal compares the sink's bytes with the start of the file, so any loss, reordering or
    // duplication in what arrived fails the check.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), stream.begin()))
        << "the sink receives the file from its start, byte for byte";
    // Builds are checked as at least one more, while tune requests must rise by exactly one, for
    // the single Tune call in Build.
    EXPECT_GE(bda::sim::GetCounters().graphBuilds, before.graphBuilds + 1);
    EXPECT_EQ(bda::sim::GetCounters().tuneRequests, before.tuneRequests + 1);
}

// Cable A needs two components, so after one the tee step fails. Terrestrial B needs none, yet it
// fails earlier, at the provider connection.
TEST(SimGraph, TooFewReceiverComponentsLeaveTheTeeUnconnected) {
    ASSERT_TRUE(bda::sim::Configure(Config("")));
    HandBuiltGraph built;
    EXPECT_EQ(built.Build(u"Cable A", 1, 474'000), "tee")
        << "a tuner that needs two components gives no stream after one";
    HandBuiltGraph terrestrial;
    EXPECT_EQ(terrestrial.Build(u"Terrestrial B", 0, 474'000), "provider")
        << "the cable provider does not connect to a terrestrial tuner";
}

TEST(SimGraph, ADeviceLossStopsTheStreamAndRaisesEvent31) {
    const auto path = WriteFile("loss.ts", ClockedStream(2'000, 1'000'000.0));
    ASSERT_TRUE(bda::sim::Configure(Config("stream = 474000 | " + path + "\n")));
    HandBuiltGraph built;
    ASSERT_EQ(built.Build(u"Cable A", 2, 474'000), "");
    // Streaming must have begun before the loss, so the later check that the count stops means
    // something.
    WaitFor([&] { return built.sink->Count() > 0; });

    plat::Event* handle = nullptr;
    ASSERT_EQ(built.graph->QueryMediaEvent()->GetEventHandle(&handle), plat::S_OK);
    // The handle must be unset before the loss and set within 3 s after it; the event it signals
    // must carry the device-lost code.
    EXPECT_FALSE(handle->IsSet());
    bda::sim::LoseDevices();
    ASSERT_TRUE(handle->Wait(3000));
    int32_t code = 0;
    intptr_t first = 0;
    intptr_t second = 0;
    ASSERT_EQ(built.graph->GetEvent(&code, &first, &second, 0), plat::S_OK);
    EXPECT_EQ(code, bda::EC_DEVICE_LOST);
    // Two counts taken 100 ms apart must match, showing that no bytes arrive after the loss.
    const size_t after = built.sink->Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(built.sink->Count(), after) << "nothing streams after the loss";

    // A second graph built after the loss binds the tuner again and must stream.
    HandBuiltGraph again;
    EXPECT_EQ(again.Build(u"Cable A", 2, 474'000), "") << "a tuner bound anew works";
    WaitFor([&] { return again.sink->Count() > 0; });
    EXPECT_GT(again.sink->Count(), 0u);
}

// For each step name, the action must pass under a plain configuration and fail once a fault line
// names that step. The graph-building cases share one build and differ only in the result string
// expected; the three tuning steps all stop Build at "tune".
TEST(SimGraph, EachStepFailsOnRequest) {
    const struct {
        const char* step;
        std::function<bool()> fails;
    } cases[] = {
        {"create_graph", [] { return bda::CreateFilterGraph() == nullptr; }},
        {"create_device_enum", [] { return bda::CreateSystemDeviceEnum() == nullptr; }},
        {"enumerate",
         [] {
             bda::DeviceMonikerList list;
             return bda::Failed(bda::CreateSystemDeviceEnum()->CreateClassEnumerator(
                 bda::KSCATEGORY_BDA_NETWORK_TUNER, &list));
         }},
        {"create_provider", [] { return Make(bda::CLSID_DVBCNetworkProvider) == nullptr; }},
        {"create_demux", [] { return Make(bda::CLSID_MPEG2Demultiplexer) == nullptr; }},
        {"create_tee", [] { return Make(bda::CLSID_InfTee) == nullptr; }},
        {"create_tuning_spaces",
         [] {
             std::shared_ptr<bda::Object> o;
             return bda::Failed(bda::CreateObject(bda::CLSID_SystemTuningSpaces, &o));
         }},
        {"add_filter",
         [] {
             return bda::CreateFilterGraph()->AddFilter(std::make_shared<KeepingSink>(), "x") !=
                    plat::S_OK;
         }},
        {"connect", [] { return HandBuiltGraph().Build(u"Cable A", 2, 474'000) == "provider"; }},
        {"tune_request", [] { return HandBuiltGraph().Build(u"Cable A", 2, 474'000) == "tune"; }},
        {"put_locator", [] { return HandBuiltGraph().Build(u"Cable A", 2, 474'000) == "tune"; }},
        {"create_tune_request",
         [] { return HandBuiltGraph().Build(u"Cable A", 2, 474'000) == "tune"; }},
        {"run", [] { return HandBuiltGraph().Build(u"Cable A", 2, 474'000) == "run"; }},
        {"media_control", [] { return bda::CreateFilterGraph()->QueryMediaControl() == nullptr; }},
        {"media_event", [] { return bda::CreateFilterGraph()->QueryMediaEvent() == nullptr; }},
        {"topology",
         [] {
             return bda::QueryTopology(Device(bda::KSCATEGORY_BDA_NETWORK_TUNER).get()) == nullptr;
         }},
        {"device_control",
         [] {
             return bda::QueryDeviceControl(Device(bda::KSCATEGORY_BDA_NETWORK_TUNER).get()) ==
                    nullptr;
         }},
        {"commit",
         [] {
             auto tuner = Device(bda::KSCATEGORY_BDA_NETWORK_TUNER);
             return bda::Failed(dynamic_cast<bda::BdaDeviceControl*>(tuner.get())->CommitChanges());
         }},
    };
    // Each case configures afresh before both checks, so a fault from the previous case cannot
    // affect the passing run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_TRUE(bda::sim::Configure(Config("")));
        EXPECT_FALSE(c.fails()) << "passes without the fault";
        ASSERT_TRUE(bda::sim::Configure(Config(std::string("fault = ") + c.step + "\n")));
        EXPECT_TRUE(c.fails()) << "fails with it";
    }
}

// The slow line delays create_graph by 300 ms, checked with 10 ms of slack. A fault count of 1
// lets the first create_tee pass and fails the second.
TEST(SimGraph, ASlowStepTakesItsTimeAndAFaultCanWaitItsTurn) {
    ASSERT_TRUE(bda::sim::Configure(Config("slow = create_graph | 300\nfault = create_tee | 1\n")));
    const auto start = Clock::now();
    EXPECT_NE(bda::CreateFilterGraph(), nullptr);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(290));
    EXPECT_NE(Make(bda::CLSID_InfTee), nullptr) << "the first tee passes";
    EXPECT_EQ(Make(bda::CLSID_InfTee), nullptr) << "the second fails";
}

// The reply is configured by tag. A command set through the property set is logged and counted,
// and the following get returns the configured reply bytes.
TEST(SimGraph, TheCaDeviceLogsCommandsAndAnswersWithItsReplies) {
    ASSERT_TRUE(bda::sim::Configure(
        Config("ca_reply = 0x9FA013 | 0A0B0C\nca_status = 0x1000 | 01000000\n")));
    const uint64_t commandsBefore = bda::sim::GetCounters().caCommands;
    auto ca = Device(bda::KSCATEGORY_CA_DEVICE, bda::kCaDeviceName);
    ASSERT_NE(ca, nullptr);
    auto* property = bda::QueryKsPropertySet(ca.get());
    ASSERT_NE(property, nullptr);

    std::vector<uint8_t> command(8 + 4, 0);
    // An 8-byte head followed by four payload bytes. The log shows the tag read from the first
    // three bytes, low byte first, and a length of 4.
    const uint8_t head[] = {0x12, 0xA0, 0x9F, 0x00, 4, 0, 0, 0, 1, 2, 3, 4};
    std::copy(std::begin(head), std::end(head), command.begin());
    EXPECT_EQ(property->Set(bda::KSPROPSETID_CaCommand, 0, nullptr, 0, command.data(),
                            static_cast<uint32_t>(command.size())),
              plat::S_OK);
    std::vector<uint8_t> reply(64, 0);
    uint32_t returned = 0;
    EXPECT_EQ(property->Get(bda::KSPROPSETID_CaCommand, 0, nullptr, 0, reply.data(),
                            static_cast<uint32_t>(reply.size()), &returned),
              plat::S_OK);
    // The reply head mirrors the command's layout: tag 0x9FA013 low byte first and length 3, then
    // the three configured bytes, 11 bytes in all.
    EXPECT_EQ(returned, 11u);
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + 11),
              (std::vector<uint8_t>{0x13, 0xA0, 0x9F, 0, 3, 0, 0, 0, 0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(bda::sim::CaLog(),
              (std::vector<std::string>{"set 0 tag=0x9FA012 len=4 01 02 03 04", "get 0"}));
    EXPECT_EQ(bda::sim::GetCounters().caCommands, commandsBefore + 1);

    // Reconfiguring without a CA device clears the log. The property set taken earlier now fails
    // its Set under the ca_set fault.
    ASSERT_TRUE(bda::sim::Configure(Config("ca = no\nfault = ca_set\n")));
    EXPECT_TRUE(bda::sim::CaLog().empty()) << "a new configuration starts a new log";
    EXPECT_EQ(Device(bda::KSCATEGORY_CA_DEVICE), nullptr) << "no CA device when absent";
    EXPECT_NE(property->Set(bda::KSPROPSETID_CaCommand, 0, nullptr, 0, command.data(), 12),
              plat::S_OK);
}

// Names are listed with a '!' prefix, and revoking by cookie removes the entry, leaving the list
// empty.
TEST(SimGraph, RunningGraphsAreListedUnderTheirNames) {
    auto graph = bda::CreateFilterGraph();
    uint32_t cookie = 0;
    ASSERT_EQ(bda::RegisterRunningObject("FilterGraph 1 pid 2", graph, &cookie), plat::S_OK);
    EXPECT_EQ(bda::RunningObjectNames(), std::vector<std::string>{"!FilterGraph 1 pid 2"});
    EXPECT_EQ(bda::RevokeRunningObject(cookie), plat::S_OK);
    EXPECT_TRUE(bda::RunningObjectNames().empty());
}

}  // namespace
