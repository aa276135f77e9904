// Seek and duration hints for the host's player.
#include <gtest/gtest.h>

#include <string>

#include "library_under_test.h"

using namespace linkprobe_test;

// Each row gives a list type, a start position and a media address. The expected output is the
// suffix to append, a colon, then a second number that repeats the position in every row except
// youku, where it is 0. The suffix starts with '&' when the media address already contains '?' and
// with '?' otherwise.
TEST(PlaybackHints, SeekOptionTable) {
    auto& lib = LoadLinkprobe();
    ASSERT_NE(lib.handle, nullptr);
    struct Row {
        const char* listType;
        int position;
        const char* media;
        const char* expected;
    };
    const Row rows[] = {
        {"tencent", 5, "http://m/a?x=1", "&type=mp4&start=5:5"},
        {"tudou", 7, "http://m/a", "?video_type=flv&start_time=7:7"},
        {"letv", 30, "http://m/a", "?begin=30:30"},
        {"netease", 3, "http://m/a", "?start_time=3:3"},
        {"youku", 30, "http://m/a", "?start=30:0"},
        {"other", 9, "http://m/a?", "&start=9:9"},
    };
    for (const Row& row : rows) {
        char out[64] = {};
        EXPECT_EQ(lib.AnalysisSeekOption(row.listType, row.position, row.media, 0, 0, out, 64), 0);
        EXPECT_STREQ(out, row.expected) << row.listType;
    }
    // A 4-byte buffer holds three characters and the terminator, so "?begin=30:30" is cut to
    // "?be".
    char small[4] = {};
    lib.AnalysisSeekOption("letv", 30, "http://m/a", 0, 0, small, 4);
    EXPECT_STREQ(small, "?be");
}

// GetTotalTimeInMsec is checked with both arguments combined and with only the last argument
// returned, and GetDemuxOpenSeekType for request type 85 goes 1, 2, 0 across the product versions
// set here. At version 1 a type-1 address containing "sohuv" also gives 2.
TEST(PlaybackHints, DurationAndSeekType) {
    auto& lib = LoadLinkprobe();
    ASSERT_NE(lib.handle, nullptr);
    EXPECT_TRUE(lib.isReadDemuxPackageForDuration("youku"));
    EXPECT_TRUE(lib.isReadDemuxPackageForDuration("m1905"));
    EXPECT_FALSE(lib.isReadDemuxPackageForDuration("youkuv2"));

    EXPECT_EQ(lib.GetTotalTimeInMsec("qiyi", 3, 250), 250);  // product version 2
    EXPECT_EQ(lib.GetDemuxOpenSeekType(85, "x"), 1);
    lib.SetVxversion(1);
    // At version 1, qiyi combines both arguments: 3 * 1000 + 250 = 3250. The letv call returns
    // only the last argument.
    EXPECT_EQ(lib.GetTotalTimeInMsec("qiyi", 3, 250), 3250);
    EXPECT_EQ(lib.GetTotalTimeInMsec("letv", 3, 250), 250);
    // 10000000000 * 1000 + 1 = 10000000000001 is far beyond 32 bits, so the result must be
    // computed in 64 bits throughout.
    EXPECT_EQ(lib.GetTotalTimeInMsec("qiyi", 10000000000LL, 1), 10000000000001LL);
    EXPECT_EQ(lib.GetDemuxOpenSeekType(85, "x"), 2);
    EXPECT_EQ(lib.GetDemuxOpenSeekType(1, "http://a/sohuv/1"), 2);
    EXPECT_EQ(lib.GetDemuxOpenSeekType(1, "http://a/b"), 1);
    lib.SetVxversion(3);
    EXPECT_EQ(lib.GetDemuxOpenSeekType(85, "x"), 0);
}
