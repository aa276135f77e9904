// The input module over the simulated devices: descriptors, opening and the
// graph it builds, failures and their texts, a lost device, slow requests,
// tuning by RF retune or tune request, the locator and statistics mappings,
// CA commands, the drain of the transport-stream buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <set>

#include "chain_fixture.h"
#include "dtv/ts_packet.h"
#include "dtv_testing/ts_generator.h"
#include "kqz_descriptors.h"
#include "kqz_module_input.h"
#include "platform/bda/object.h"
#include "platform/bda/tuning_space.h"
#include "platform/codepage.h"

namespace {

using namespace tunerfeed_test;
namespace sim = plat::bda::sim;

// The text an open shows when it finds no device by the given name. An unknown name shows it three
// times, and the enumerate fault shows it after each enumerator text.
const std::string kNoDevice = "无法打开设备！\n";

// Compares filter name lists without regard to order while still counting duplicates, since a
// multiset keeps repeated names.
std::multiset<std::string> Sorted(const std::vector<std::string>& names) {
    return {names.begin(), names.end()};
}

TEST(Descriptors, EachCallMakesNewObjectsWithTheirNamesAndEntries) {
    CKqzDllDecriptorSample first;
    EXPECT_EQ(first.GetKind(), 1);
    EXPECT_EQ(first.GetClassName(), u"CKqzDllDecriptorSample");
    EXPECT_EQ(first.GetBaseClassName(), u"CKqzDllDecriptor");
    // The list starts with two null entries, so the size-1 check after GetModuleList proves the
    // call replaces what the list held rather than appending to it.
    KqzModuleDescriptorList list{nullptr, nullptr};
    ASSERT_EQ(first.GetModuleList(&list), 0);
    ASSERT_EQ(list.size(), 1u) << "a list that held entries is emptied first";
    // The test takes ownership of the returned descriptor and deletes it at scope end.
    std::unique_ptr<CKqzModuleDecriptorBase> descriptor(list[0]);
    auto* concrete = dynamic_cast<CKqzModuleDecriptor*>(descriptor.get());
    ASSERT_NE(concrete, nullptr);
    EXPECT_EQ(concrete->GetClassName(), u"CKqzModuleDecriptor");
    ASSERT_EQ(concrete->Entries().size(), 2u);
    EXPECT_EQ(concrete->Entries()[0].id, 2);
    EXPECT_EQ(concrete->Entries()[0].name, u"INPUT");
    EXPECT_EQ(concrete->Entries()[0].description, u"数据流输入模块");
    EXPECT_EQ(concrete->Entries()[1].id, 6);
    EXPECT_EQ(concrete->Entries()[1].name, u"BDA_INPUT");
    EXPECT_TRUE(descriptor->IsModuleAvailable());

    ConfigureSim();
    std::unique_ptr<CKqzModuleInputBase> a(descriptor->CreateModule());
    std::unique_ptr<CKqzModuleInputBase> b(descriptor->CreateModule());
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a.get(), b.get());
    // Each module keeps one data buffer: repeated calls give the same pointer, and two modules
    // give different ones.
    EXPECT_EQ(a->GetDataBuff(), a->GetDataBuff());
    EXPECT_NE(a->GetDataBuff(), b->GetDataBuff());
    EXPECT_EQ(a->GetClassName(), u"CKqzModuleInput");
    EXPECT_EQ(a->GetVersion(), u"2.01β01");
    EXPECT_EQ(a->GetBuildID(), 1001);
    EXPECT_TRUE(a->IsDeviceRemoved()) << "no device before an open";
    // Before any open, a read returns 0 bytes.
    EXPECT_EQ(a->GetDataBuff()->Read(reinterpret_cast<uint8_t*>(&list), 4), 0);
}

TEST(Module, ACableOpenAnswersOneWithExactlyTheExpectedFilters) {
    ConfigureSim();
    PromptAnswerer prompts;
    CKqzModuleInput module;
    KqzStringList names;
    // The count and the names follow the order of the tuners the simulator lists.
    EXPECT_EQ(module.GetInputDeviceList(&names), 3);
    EXPECT_EQ(names, (KqzStringList{u"Sim Cable", u"Sim Terrestrial", u"Sim Satellite"}));

    ASSERT_TRUE(module.OpenDevice(u"Sim Cable"));
    EXPECT_FALSE(module.IsDeviceRemoved());
    EXPECT_EQ(module.GetDeviceType(), 1);
    // The tuner's own name appears among the filter names. No transport-information filter is left
    // in the graph after the open.
    EXPECT_EQ(
        Sorted(module.Device().Graph().FilterNames()),
        Sorted({"Network Provider", "Demux", "Sim Cable", "InfTee", "Sim Receiver Component 1",
                "Sim Receiver Component 2", "Dest", "Pelkren DVBC CA Device Control"}))
        << "the transport-information filter is taken out again";
    EXPECT_TRUE(prompts.Texts().empty());

    // The tuning spaces the module added, in the order it adds them.
    std::shared_ptr<plat::bda::Object> object;
    // The system tuning-space container is indexed from 1 to get_Count. The expected order is
    // DVB-S, DMB-TH, then DVB-C.
    plat::bda::CreateObject(plat::bda::CLSID_SystemTuningSpaces, &object);
    auto container = plat::bda::Query<plat::bda::TuningSpaceContainer>(object);
    std::vector<std::u16string> spaces;
    int32_t count = 0;
    container->get_Count(&count);
    for (int32_t i = 1; i <= count; ++i) {
        std::shared_ptr<plat::bda::TuningSpace> space;
        container->get_Item(i, &space);
        spaces.push_back(space->uniqueName + u"=" + space->friendlyName);
    }
    EXPECT_EQ(spaces,
              (std::vector<std::u16string>{u"DVB-S=Local DVBS Tuner", u"DMB-TH=Local DVBT Tuner",
                                           u"DVB-C=Local DVB-C digital antenna"}));

    // Snapshot of the graph-build counter. Opening the name that already runs must return true
    // without building again.
    const auto builds = sim::GetCounters().graphBuilds;
    EXPECT_TRUE(module.OpenDevice(u"Sim Cable")) << "the same name while it runs";
    EXPECT_EQ(sim::GetCounters().graphBuilds, builds) << "and no new graph";

    // Opening another name switches device, and the type follows it: 6 for terrestrial, 2 for
    // satellite. An empty parameter list still tunes the terrestrial tuner (answer 1), while the
    // satellite tuner answers -1.
    EXPECT_TRUE(module.OpenDevice(u"Sim Terrestrial"));
    EXPECT_EQ(module.GetDeviceType(), 6);
    EXPECT_EQ(module.SetDVBTuner(474'000'000, {}, 0), 1) << "tuned by frequency alone";
    EXPECT_TRUE(module.OpenDevice(u"Sim Satellite"));
    EXPECT_EQ(module.GetDeviceType(), 2);
    EXPECT_EQ(module.SetDVBTuner(11'000'000, {27'500'000, 3}, 0), -1)
        << "satellite tuners are listed and opened but not tuned";
    EXPECT_TRUE(prompts.Texts().empty());
}

TEST(Module, AnUnknownNameShowsItsTextOncePerUsableTuningSpace) {
    ConfigureSim();
    PromptAnswerer prompts;
    CKqzModuleInput module;
    // A failed open leaves the module reporting a removed device and type -1.
    EXPECT_FALSE(module.OpenDevice(u"No Such Tuner"));
    EXPECT_TRUE(module.IsDeviceRemoved());
    EXPECT_EQ(module.GetDeviceType(), -1);
    // One no-device text for each of the three tuning spaces shown in the previous test.
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>(3, kNoDevice));
}

// Seven receiver components are offered. Needing 2 or 6 opens; needing 7 fails with the connect
// text, because at most six are loaded.
TEST(Module, ReceiverComponentsNeededAreLoadedUpToSix) {
    const struct {
        int needed;
        bool opens;
        std::vector<std::string> texts;
    } cases[] = {
        {2, true, {}},
        {6, true, {}},
        {7, false, {"CaptureDevice connect error created !"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.needed);
        // The tuner line reads name, kind and the number of receiver components it needs.
        ASSERT_TRUE(sim::Configure("tuner = T | dvbc | " + std::to_string(c.needed) +
                                   "\nreceiver_components = 7\n"));
        PromptAnswerer prompts;
        CKqzModuleInput module;
        EXPECT_EQ(module.OpenDevice(u"T"), c.opens);
        EXPECT_EQ(prompts.Texts(), c.texts);
    }
}

// Faults in the graph setup that comes before any tuning space is chosen show their text three
// times, once per tuning space. Later faults show it once. The locator faults show one text per
// space, with the DVB-C text twice, for four in all. The last three faults fail the open without
// any text.
TEST(Module, EachGraphBuildingFailureShowsItsText) {
    const std::string dvbs = "Cannot create the DVBS locator failed\n";
    const std::string dvbt = "Cannot create the DVBT locator failed\n";
    const std::string dvbc = "Cannot create the DVBC locator failed\n";
    const std::string notFound =
        "LoadFilter(): Class not found, CreateClassEnumerator returned S_FALSE";
    const struct {
        const char* config;
        std::vector<std::string> texts;
    } cases[] = {
        {"fault = create_graph", std::vector<std::string>(3, "Create FilterGraph error")},
        {"fault = create_provider",
         std::vector<std::string>(3, "Couldn't CoCreate Network Provider\n")},
        {"fault = add_filter", std::vector<std::string>(3, "Couldn't Add Network Provider\n")},
        {"fault = create_demux",
         std::vector<std::string>(3, "Could not CoCreateInstance CLSID_MPEG2Demultiplexer\n")},
        {"fault = enumerate",
         {"LoadFilter(): Cannot CreateClassEnumerator", kNoDevice,
          "LoadFilter(): Cannot CreateClassEnumerator", kNoDevice,
          "LoadFilter(): Cannot CreateClassEnumerator", kNoDevice}},
        {"fault = create_tee", {"无法创建InfTee！\n"}},
        {"receiver_components = 0", {notFound, "Cannot load filter and connect\n"}},
        {"tif = no", {notFound, "Connect TIF error!"}},
        {"fault = media_control", {"QueryInterface IMediaControl error!"}},
        {"fault = run | 1", {"Run DBA graph error!"}},
        {"fault = create_locator", {dvbs, dvbt, dvbc, dvbc}},
        {"fault = put_locator",
         {"Cannot put_Locator DVBS locator failed\n",
          "Cannot put_Locator the DVBT locator failed\n",
          "Cannot put_Locator DVBC locator failed\n", "Cannot put_Locator DVBC locator failed\n"}},
        {"fault = create_tune_request",
         {"Cannot CreateTuneRequest\n", "Cannot CreateTuneRequest\n",
          "Cannot CreateTuneRequest\n"}},
        {"fault = tune_request", {}},
        {"fault = topology", {}},
        {"fault = device_control", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        // Each case starts from the default configuration plus its one fault line.
        ConfigureSim(std::string(c.config) + "\n");
        PromptAnswerer prompts;
        {
            // The module is destroyed at the closing brace, before the texts are compared, so any
            // text shown during teardown is counted too.
            CKqzModuleInput module;
            EXPECT_FALSE(module.OpenDevice(u"Sim Cable"));
            EXPECT_TRUE(module.IsDeviceRemoved());
        }
        EXPECT_EQ(prompts.Texts(), c.texts);
    }
}

TEST(Module, ALostDeviceIsSeenWithoutARequestAndOpensAgainByItsName) {
    dtv_testing::TsStreamOptions options;
    options.packets = 3000;
    const auto path = WriteBytes("loss.ts", dtv_testing::GenerateTs(options));
    // The stream is tied to 195000, the frequency of the open's first tune (carrier=195000 in the
    // next tests), so data flows right after the open.
    ConfigureSim("stream = 195000 | " + path + " | 2000000\n");
    CKqzModuleInput module;
    ASSERT_TRUE(module.OpenDevice(u"Sim Cable"));
    // 3760 bytes is 20 packets of 188.
    uint8_t buffer[3760];
    ASSERT_TRUE(WaitFor([&] { return module.GetDataBuff()->Read(buffer, sizeof buffer) > 0; }));

    sim::LoseDevices();
    // The loss is noticed within 2000 ms with no call from the test. After it, reads give 0,
    // tuning and signal status answer -1, and CA commands fail.
    ASSERT_TRUE(WaitFor([&] { return module.IsDeviceRemoved(); }, 2000));
    EXPECT_EQ(module.GetDataBuff()->Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(module.SetDVBTuner(195'000'000, {6'875'000, 3}, 0), -1);
    int32_t values[5] = {};
    EXPECT_EQ(module.GetSignalStatus(&values[0], &values[1], &values[2], &values[3], &values[4]),
              -1);
    EXPECT_FALSE(module.SendCACmd(0x9FA012, {1, 2}));

    const auto builds = sim::GetCounters().graphBuilds;
    // Unlike the reopen of a running device above, the same name after a loss rebuilds the graph
    // and streams again.
    EXPECT_TRUE(module.OpenDevice(u"Sim Cable")) << "the same name opens anew after a loss";
    EXPECT_GT(sim::GetCounters().graphBuilds, builds);
    EXPECT_FALSE(module.IsDeviceRemoved());
    EXPECT_TRUE(WaitFor([&] { return module.GetDataBuff()->Read(buffer, sizeof buffer) > 0; }));
}

TEST(Module, ATuneTheWorkerFinishesLateAnswersNotTunedAndStillCompletes) {
    ConfigureSim();
    CKqzModuleInput module;
    ASSERT_TRUE(module.OpenDevice(u"Sim Cable"));
    // Applied after the open, so only this tune meets the 5000 ms commit. The tuner line is
    // repeated together with the slow setting.
    ASSERT_TRUE(sim::Configure("tuner = Sim Cable | dvbc | 2\nslow = commit | 5000\n"));
    const auto before = sim::GetCounters();
    const auto start = std::chrono::steady_clock::now();
    // Answer 0 comes back after the wait gives up, with no commit counted yet. The 3900 ms bound
    // allows 100 ms of timer slack below 4 s.
    EXPECT_EQ(module.SetDVBTuner(474'000'000, {6'875'000, 3}, 0), 0)
        << "the requester gives up after 4 seconds";
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3900));
    EXPECT_EQ(sim::GetCounters().rfCommits, before.rfCommits);
    // The late commit still lands, within 3000 ms more.
    EXPECT_TRUE(WaitFor([&] { return sim::GetCounters().rfCommits == before.rfCommits + 1; }, 3000))
        << "the worker completes the retune later";
}

TEST(Module, QuickRetunesAndFullTuneRequestsByTheCounters) {
    ConfigureSim();
    CKqzModuleInput module;
    ASSERT_TRUE(module.OpenDevice(u"Sim Cable"));
    // The open's first tune: 195 MHz, 6,875,000 symbols, 64-QAM.
    EXPECT_NE(sim::LastLocator().find("carrier=195000;"), std::string::npos);
    // Each step lists the tuner call, its expected answer, and the expected growth of the
    // tune-request and RF-commit counters.
    const struct {
        const char* what;
        int32_t frequency;
        int32_t symbolRate;
        int32_t modulation;
        int32_t flag;
        int32_t answer;
        int tunes;
        int commits;
    } steps[] = {
        {"same symbol rate and modulation: RF only", 474'000'000, 6'875'000, 3, 0, 1, 0, 1},
        {"the same again: nothing", 474'000'000, 6'875'000, 3, 0, 0, 0, 0},
        {"the same, forced: the record is the last one", 474'000'000, 6'875'000, 3, 1, 1, 0, 0},
        {"another symbol rate: a tune request", 482'000'000, 6'900'000, 3, 0, 1, 1, 0},
        {"another modulation: a tune request", 482'000'000, 6'900'000, 5, 0, 1, 1, 0},
        {"another frequency, forced: a tune request", 490'000'000, 6'900'000, 5, 1, 1, 1, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        const auto before = sim::GetCounters();
        EXPECT_EQ(module.SetDVBTuner(s.frequency, {s.symbolRate, s.modulation}, s.flag), s.answer);
        const auto after = sim::GetCounters();
        EXPECT_EQ(after.tuneRequests - before.tuneRequests, static_cast<uint64_t>(s.tunes));
        EXPECT_EQ(after.rfCommits - before.rfCommits, static_cast<uint64_t>(s.commits));
    }
    // The last step left the device at 490 MHz.
    EXPECT_EQ(module.GetDeviceFreq(), 490'000'000);
    // A parameter list holding only the symbol rate answers 0 and does not tune.
    EXPECT_EQ(module.SetDVBTuner(474'000'000, {6'875'000}, 0), 0) << "a short list does not tune";
}

TEST(Module, LocatorsCarryTheRecordInTheTuningModelsUnits) {
    const struct {
        const char* tuner;
        int32_t frequency;
        KqzVariantList parameters;
        std::vector<std::string> expected;
    } cases[] = {
        {"Sim Cable",
         482'000'000,
         {6'900'000, 9},
         {"kind=cable", "carrier=482000", "symbolRate=6900", "modulation=2", "outerFec=1",
          "outerFecRate=0"}},
        {"Sim Cable", 482'000'000, {6'900'000, 4}, {"modulation=7"}},
        {"Sim Cable", 482'000'000, {6'900'000, 5}, {"modulation=11"}},
        // The open's first tune (a later one at the same settings is an RF retune).
        {"Sim Terrestrial",
         0,
         {},
         {"kind=terrestrial", "carrier=666000", "lpInnerFecRate=1", "modulation=0", "hierarchy=0",
          "guard=1", "mode=1", "otherFrequency=0", "bandwidth=0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected[0]);
        ConfigureSim();
        CKqzModuleInput module;
        // A frequency of 0 means no tune after the open, so the locator checked is the one from
        // the open's first tune.
        ASSERT_TRUE(module.OpenDevice(plat::Utf8ToUtf16(c.tuner)));
        if (c.frequency != 0) {
            EXPECT_EQ(module.SetDVBTuner(c.frequency, c.parameters, 0), 1);
        }
        // A ';' is appended so the last field can match too. Each field is searched with its ';',
        // so modulation=1 would not match inside modulation=11.
        const std::string locator = sim::LastLocator() + ";";
        for (const auto& field : c.expected) {
            EXPECT_NE(locator.find(field + ";"), std::string::npos) << locator;
        }
        // After a cable tune the spectral inversion is 3. The terrestrial case makes no tune after
        // the open and expects 0.
        EXPECT_EQ(sim::LastSpectralInversion(), c.frequency != 0 ? 3 : 0)
            << "cable tunes ask for inverted spectrum";
    }
}

TEST(Module, SignalStatisticsAreMappedAsTheHostExpects) {
    const struct {
        const char* statistics;
        int32_t locked;
        int32_t strength;
        int32_t quality;
    } cases[] = {
        {"80 | 60 | 1", 1, 80, 60},
        {"255 | 60 | 1", 1, 100, 60},  // 255 reads as 0, and a locked tuner at 0 as 100
        {"255 | 60 | 0", 0, 0, 60},
        {"0 | 40 | 1 | locked", 0, 0, 40},
        {"70 | 40 | 1 | quality", 0, 100, 0},  // no quality: strength not taken, locked
                                               // from the quality, 100 for a locked read
        {"70 | 40 | 0 | quality", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statistics);
        // Every case has the same CA status line and expects ca 1. The type is 1 for the cable
        // tuner.
        ConfigureSim(std::string("statistics = 195000 | ") + c.statistics +
                     "\nca_status = 0x1000 | 01000000\n");
        CKqzModuleInput module;
        ASSERT_TRUE(module.OpenDevice(u"Sim Cable"));
        int32_t type = 0, locked = -1, strength = -1, quality = -1, ca = -1;
        EXPECT_EQ(module.GetSignalStatus(&type, &locked, &strength, &quality, &ca), 0);
        EXPECT_EQ(type, 1);
        EXPECT_EQ(locked, c.locked);
        EXPECT_EQ(strength, c.strength);
        EXPECT_EQ(quality, c.quality);
        EXPECT_EQ(ca, 1);
    }
}

TEST(Module, CaCommandsUpTo10240BytesReachTheDeviceAndRepliesStayInTheirBlock) {
    ConfigureSim("ca_reply = 0x9FA013 | 0A0B0C | 9999999\n");
    PromptAnswerer prompts;
    CKqzModuleInput module;
    ASSERT_TRUE(module.OpenDevice(u"Sim Cable"));
    // Exactly 10,240 bytes reach the device. One byte more is refused with a prompt text and never
    // reaches the CA log, which holds only one entry.
    EXPECT_TRUE(module.SendCACmd(0x9FA012, KqzByteList(10'240, 0x5A)));
    EXPECT_FALSE(module.SendCACmd(0x9FA012, KqzByteList(10'241, 0x5A)));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"支持的最大CA命令为10240长度"});
    ASSERT_EQ(sim::CaLog().size(), 1u);
    // The log entry starts with slot 0, the tag, the length, then the body bytes in hex.
    EXPECT_EQ(sim::CaLog()[0].rfind("set 0 tag=0x9FA012 len=10240 5A 5A", 0), 0u);

    uint32_t tag = 0;
    KqzByteList body;
    ASSERT_TRUE(module.GetCACmd(&tag, &body));
    EXPECT_EQ(tag, 0x9FA013u);
    // The reply's length word, 9999999, exceeds the block, so the body is cut to 524,288 bytes.
    // Its first three bytes are the configured ones, followed by zero.
    EXPECT_EQ(body.size(), 524'288u) << "a length word beyond the block is cut to it";
    EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.begin() + 4),
              (std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0}));

    ConfigureSim("ca = no\n");
    CKqzModuleInput without;
    // Without a CA device the open still succeeds, but both CA calls fail.
    ASSERT_TRUE(without.OpenDevice(u"Sim Cable")) << "the graph goes on without a CA device";
    EXPECT_FALSE(without.SendCACmd(0x9FA012, {1}));
    EXPECT_FALSE(without.GetCACmd(&tag, &body));
}

// `count` packets of `pid`, back to back.
std::vector<uint8_t> PacketsOf(uint16_t pid, int count) {
    // A 188-byte packet filled with 0xFF behind a 4-byte header: sync byte 0x47, the PID in bytes
    // 1–2, and 0x10 in byte 3 (payload only, continuity counter 0). The PIDs used here stay below
    // 0x2000, so no flag bits get set.
    std::vector<uint8_t> packet(188, 0xFF);
    packet[0] = 0x47;
    packet[1] = static_cast<uint8_t>(pid >> 8);
    packet[2] = static_cast<uint8_t>(pid & 0xFF);
    packet[3] = 0x10;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        bytes.insert(bytes.end(), packet.begin(), packet.end());
    }
    return bytes;
}

// The channel switch drains the buffer so that nothing the tuner delivered
// before it is read after it. A writer that never stops, in pieces larger
// than the drain's, cannot keep the drain going, and what the buffer held
// when the drain began is gone when it returns.
TEST(Module, ADrainEndsAgainstAWriterThatNeverStopsAndLeavesNothingOlder) {
    ConfigureSim();
    CKqzModuleInput module;
    ASSERT_TRUE(module.OpenDevice(u"Sim Cable"));
    CShareBuffer& buffer = module.Device().Buffer();
    constexpr uint16_t kBefore = 0x100;
    constexpr uint16_t kDuring = 0x200;
    // 20,000 packets, or 3,760,000 bytes, are in the buffer before the drain starts. None of them
    // may be read afterwards.
    const auto before = PacketsOf(kBefore, 20'000);
    buffer.Write(before.data(), static_cast<uint32_t>(before.size()));

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> writes{0};
    std::thread writer([&] {
        const auto during = PacketsOf(kDuring, 1000);  // ten drain pieces a write
        while (!stop) {
            buffer.Write(during.data(), static_cast<uint32_t>(during.size()));
            ++writes;
        }
    });
    // Wait for the writer's first write so the drain starts against a running writer.
    while (writes == 0) {
        std::this_thread::yield();
    }
    auto drain = std::async(std::launch::async, [&] { return module.ClearSoftBuff(); });
    // A future from std::async blocks in its destructor until the task ends. A hung drain would
    // therefore hang the test, so _Exit ends the process without running destructors.
    if (drain.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "watchdog: the drain does not end while the writer writes\n");
        std::_Exit(EXIT_FAILURE);  // the drain can never be joined
    }
    EXPECT_TRUE(drain.get());
    // The writer is stopped only after the drain has returned, so it wrote during the whole drain.
    stop = true;
    writer.join();

    std::vector<uint8_t> left(CBdaInputDevice::kDrainPiece);
    uint64_t older = 0;
    uint64_t kept = 0;
    // Read what is left in drain-sized pieces. Each read must hold whole packets, and none may
    // carry the PID written before the drain.
    for (int32_t n;
         (n = module.GetDataBuff()->Read(left.data(), static_cast<int32_t>(left.size()))) > 0;) {
        ASSERT_EQ(n % 188, 0);
        for (int32_t at = 0; at < n; at += 188) {
            older += dtv::TsPid(left.data() + at) == kBefore ? 1 : 0;
            ++kept;
        }
    }
    EXPECT_EQ(older, 0u) << "of " << kept << " packets left";
}

TEST(Module, PidListsAreBookkeeping) {
    ConfigureSim();
    CKqzModuleInput module;
    // Setting a filter fails while no device is open.
    EXPECT_FALSE(module.SetFilter({0x100})) << "no device";
    ASSERT_TRUE(module.OpenDevice(u"Sim Cable"));
    EXPECT_TRUE(module.SetFilter({0x100, 0x100, 8191}));
    // The count is what the module books, not the number of PIDs passed: these three entries give
    // 9.
    EXPECT_EQ(module.GetPidCount(), 9);
    KqzPidList many;
    for (int32_t pid = 0x200; pid < 0x200 + 200; ++pid) {
        many.push_back(pid);
    }
    EXPECT_TRUE(module.SetFilter(many));
    // 200 new PIDs bring the count to 150, and once the list is full the pass-all request adds
    // nothing.
    EXPECT_EQ(module.GetPidCount(), 150);
    EXPECT_TRUE(module.SetFilter({}));
    EXPECT_EQ(module.GetPidCount(), 150) << "a full list takes no more";
    module.CloseDevice();
    ASSERT_TRUE(module.OpenDevice(u"Sim Cable"));
    // Closing and reopening clears the list. On an empty list the pass-all request books one
    // entry.
    EXPECT_EQ(module.GetPidCount(), 0);
    EXPECT_TRUE(module.SetFilter({}));
    EXPECT_EQ(module.GetPidCount(), 1) << "pass-all adds 8191";
}

}  // namespace
