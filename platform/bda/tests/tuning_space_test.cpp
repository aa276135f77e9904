// The system's tuning-space container in the machine hive, and the
// simulator's configuration parser.
#include <gtest/gtest.h>

#include "platform/bda/object.h"
#include "platform/bda/tuning_space.h"
#include "sim/sim_config.h"

namespace {

namespace bda = plat::bda;

// Each call makes a new container object, so the test shows that spaces persist in the registry
// rather than in one object.
std::shared_ptr<bda::TuningSpaceContainer> Container() {
    std::shared_ptr<bda::Object> object;
    EXPECT_EQ(bda::CreateObject(bda::CLSID_SystemTuningSpaces, &object), plat::S_OK);
    return bda::Query<bda::TuningSpaceContainer>(object);
}

// The locator sets carrier and modulation so the text round trip can be checked. The satellite
// form uses DvbsTuningSpace, so its class can be checked after reading it back.
std::shared_ptr<bda::TuningSpace> Space(const std::u16string& name, bool satellite = false) {
    std::shared_ptr<bda::TuningSpace> space;
    if (satellite) {
        space = std::make_shared<bda::DvbsTuningSpace>();
    } else {
        space = std::make_shared<bda::DvbTuningSpace>();
    }
    space->uniqueName = name;
    space->friendlyName = u"Friendly " + name;
    space->networkType = u"{5C1A6D20-8E63-4B5F-9A11-0D6B2F4A7006}";
    space->systemType = satellite ? 2 : 0;
    space->defaultLocator = std::make_shared<bda::Locator>(bda::LocatorKind::Cable);
    space->defaultLocator->carrierFrequency = 474'000'000;
    space->defaultLocator->modulation = 3;
    return space;
}

// Relies on the container key starting empty, since the first Add must receive index 1.
TEST(TuningSpaces, TheContainerKeepsSpacesForEveryReaderAndRefusesDuplicates) {
    int32_t index = 0;
    ASSERT_EQ(Container()->Add(Space(u"DVB-C"), &index), plat::S_OK);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(Container()->Add(Space(u"DVB-S", true), &index), plat::S_OK);
    EXPECT_EQ(index, 2);
    auto container = Container();
    // A second space named DVB-C is refused by its unique name, and the refusal sets the
    // container's last error.
    EXPECT_EQ(container->Add(Space(u"DVB-C"), &index), plat::E_INVALIDARG);
    EXPECT_FALSE(container->LastErrorDescription().empty());

    int32_t count = 0;
    Container()->get_Count(&count);
    EXPECT_EQ(count, 2);
    std::shared_ptr<bda::TuningSpace> read;
    ASSERT_EQ(Container()->get_Item(2, &read), plat::S_OK);
    EXPECT_EQ(read->uniqueName, u"DVB-S");
    EXPECT_NE(std::dynamic_pointer_cast<bda::DvbsTuningSpace>(read), nullptr);
    ASSERT_EQ(Container()->get_Item(1, &read), plat::S_OK);
    EXPECT_EQ(read->friendlyName, u"Friendly DVB-C");
    EXPECT_EQ(read->defaultLocator->carrierFrequency, 474'000'000);
    EXPECT_EQ(read->defaultLocator->modulation, 3);
    // symbolRate was never set, so it reads back as kNotSet from the stored text.
    EXPECT_EQ(read->defaultLocator->symbolRate, bda::kNotSet);
    // Index 3 lies beyond the two stored spaces.
    EXPECT_EQ(Container()->get_Item(3, &read), plat::E_INVALIDARG);

    // Removing index 1 moves DVB-S from subkey 0002 down to 0001.
    ASSERT_EQ(Container()->Remove(1), plat::S_OK);
    ASSERT_EQ(Container()->get_Item(1, &read), plat::S_OK);
    EXPECT_EQ(read->uniqueName, u"DVB-S") << "later spaces move down";
}

TEST(SimConfig, LinesAreCheckedAndABadOneIsNamed) {
    using plat::bda::sim::detail::ParseSimConfig;
    using plat::bda::sim::detail::SimConfig;
    SimConfig config;
    std::string error;
    ASSERT_TRUE(
        ParseSimConfig("# a comment\n"
                       "tuner = 电视 Tuner | dvbt | 7\n"
                       "stream = 474000 | /x.ts | unthrottled\n"
                       "stream = 482000 | /y.ts | 2500000\n"
                       "samples = random 1 1000\n"
                       "statistics = 474000 | 255 | 0 | 1 | quality,locked\n"
                       "ca_reply = 0x9FA013 | 01 02 | 9999999\n"
                       "fault = run | 2\n"
                       "slow = open | 5000\n",
                       &config, &error))
        << error;
    // A non-ASCII name must survive the conversion to UTF-16 exactly.
    EXPECT_EQ(config.tuners.at(0).name, u"电视 Tuner");
    EXPECT_EQ(config.tuners.at(0).receivers, 7);
    // The word unthrottled maps to kUnthrottled, while a number sets the rate itself.
    EXPECT_EQ(config.streams.at(474000).rate, plat::bda::sim::detail::kUnthrottled);
    EXPECT_EQ(config.streams.at(482000).rate, 2'500'000);
    // The last statistics field lists which readings fail: quality is named there, strength is
    // not.
    EXPECT_TRUE(config.statistics.at(474000).qualityFails);
    EXPECT_FALSE(config.statistics.at(474000).strengthFails);
    EXPECT_EQ(config.caReply.length, 9'999'999);
    EXPECT_EQ(config.faults.at("run"), 2u);

    const char* bad[] = {
        "tuner = A | dvbc | 8",
        "tuner = A | isdb | 0",
        "tuner = | dvbc | 0",
        "stream = 0 | /x.ts",
        "stream = 474000 | /x | -5",
        "samples = fixed 0",
        "samples = random 9 3",
        "statistics = 1 | a | 0 | 1",
        "ca_reply = 1 | 0G",
        "ca_reply = 1 | 012",
        "slow = run",
        "unknown = 1",
        "no equals sign",
        "tif = maybe",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        SimConfig kept;
        // A sentinel value that shows whether the failed parse wrote anything into the config.
        kept.receiverComponents = 42;
        EXPECT_FALSE(ParseSimConfig(std::string("tif = yes\n") + line, &kept, &error));
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
        EXPECT_EQ(kept.receiverComponents, 42) << "a failed parse changes nothing";
    }
}

}  // namespace
