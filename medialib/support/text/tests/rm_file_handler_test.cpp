// CRMFileHandler: the header walk over well-formed, odd, cut and hostile
// files, and the packet operations.
#include "mls/text/rm_file_handler.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rm_test_writer.h"

namespace {

using namespace rm_test;

std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = std::string(std::getenv("VXT_ROOT")) + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Bytes this process has read through read() and friends so far.
uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return 0;
}

// Sample layout: .RMF 18, PROP 50, two MDPR of 82, CONT 39, then DATA at 271.
constexpr uint32_t kDataAt = 271;
constexpr uint32_t kFirstPacket = kDataAt + 18;
// Packet offsets: a0 289, v0 303, v1key 317, a1 334, a2key 348; end 365.

TEST(RmFileHandler, ReadsTheSampleHeaders) {
    CRMFileHandler rm;
    ASSERT_TRUE(rm.ParseFile(WriteFile("sample.rm", SampleFile()).c_str()));
    EXPECT_TRUE(rm.IsOpen());
    EXPECT_EQ(rm.GetFileHeader().headerCount, 5u);
    EXPECT_EQ(rm.GetFileProperties().duration, 3723000u);
    EXPECT_EQ(rm.GetFileProperties().preroll, 2000u);
    EXPECT_EQ(rm.GetFileProperties().streamCount, 2);
    EXPECT_EQ(rm.GetStream(0).streamName, "Audio Stream");
    EXPECT_EQ(rm.GetStream(1).mimeType, "video/x-pn-realvideo");
    EXPECT_EQ(rm.GetStream(1).avgBitRate, 32000u);
    EXPECT_EQ(rm.GetContentDescription().author, "Author");
    EXPECT_EQ(rm.GetContentDescription().comment, "Comment");
    ASSERT_EQ(rm.GetDataChunks().size(), 1u);
    EXPECT_EQ(rm.GetDataChunks()[0].packetCount, 5u);
    EXPECT_EQ(rm.GetFirstPacketOffset(), kFirstPacket);
    EXPECT_EQ(rm.GetDataByteCount(), 76u);
    EXPECT_EQ(rm.GetFileSize(), SampleFile().size());
    rm.Close();
    EXPECT_FALSE(rm.IsOpen());
}

TEST(RmFileHandler, OddFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        BOOL result;
        uint32_t duration;
    } cases[] = {
        {"version 2 header, nothing read", FileHeader(5, 2) + Prop(1000, 1), TRUE, 0},
        {"PROP beyond the header count",
         FileHeader(2) + Mdpr(0, "a", "b") + Cont("", "", "", "") + Prop(1000, 1), TRUE, 0},
        {"unknown chunks are skipped", FileHeader(2) + Chunk("INDX", 0, "xyz") + Prop(1000, 1),
         TRUE, 1000},
        {"not RealMedia", "RIFF" + FileHeader(1).substr(4) + Prop(1000, 1), FALSE, 0},
        {"shorter than a file header", FileHeader(1).substr(0, 17), FALSE, 0},
        {"empty", "", FALSE, 0},
    };
    for (const Case& c : cases) {
        CRMFileHandler rm;
        EXPECT_EQ(rm.ParseFile(WriteFile("odd.rm", c.bytes).c_str()), c.result) << c.name;
        EXPECT_EQ(rm.IsOpen(), c.result) << c.name;  // a refused file is closed again
        EXPECT_EQ(rm.GetFileProperties().duration, c.duration) << c.name;
    }
    CRMFileHandler rm;
    EXPECT_FALSE(rm.ParseFile((std::string(std::getenv("VXT_ROOT")) + "/missing.rm").c_str()));
    EXPECT_FALSE(rm.ParseFile(nullptr));
}

TEST(RmFileHandler, StreamSlotsContentAndDataChunks) {
    const std::string comment(300, 'c');
    const std::string bytes = FileHeader(6) + Mdpr(1, "one", "x/one") + Mdpr(5, "five", "x/five") +
                              Cont("", "A", "", comment) + Data(1, Packet(0, 0, 2, "p")) +
                              Data(1, Packet(0, 5, 0, "q")) + Mdpr(0, "zero", "x/zero", 1, 2);
    CRMFileHandler rm;
    ASSERT_TRUE(rm.ParseFile(WriteFile("slots.rm", bytes).c_str()));
    EXPECT_EQ(rm.GetStream(1).streamName, "one");
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_NE(rm.GetStream(slot).streamName, "five");  // stream 5 has no slot
    }
    // An MDPR of another version is stored as stream 0 with only size and version.
    EXPECT_EQ(rm.GetStream(0).objectVersion, 2);
    EXPECT_EQ(rm.GetStream(0).streamName, "");
    EXPECT_EQ(rm.GetContentDescription().title, "");
    EXPECT_EQ(rm.GetContentDescription().author, "A");
    EXPECT_EQ(rm.GetContentDescription().comment, comment);
    ASSERT_EQ(rm.GetDataChunks().size(), 2u);
    const uint32_t firstData = FileHeader(0).size() + Mdpr(1, "one", "x/one").size() +
                               Mdpr(5, "five", "x/five").size() + Cont("", "A", "", comment).size();
    EXPECT_EQ(rm.GetFirstPacketOffset(), firstData + 18);
    EXPECT_EQ(rm.GetDataByteCount(), 2u * 13);
}

TEST(RmFileHandler, FileCutInsideTheHeaders) {
    // Cut inside the second stream's name: the walk keeps what it read.
    const std::string whole = SampleFile();
    CRMFileHandler rm;
    ASSERT_TRUE(rm.ParseFile(WriteFile("cut.rm", whole.substr(0, 18 + 50 + 82 + 45)).c_str()));
    EXPECT_EQ(rm.GetFileProperties().duration, 3723000u);
    EXPECT_EQ(rm.GetStream(0).streamName, "Audio Stream");
    EXPECT_EQ(rm.GetStream(1).avgBitRate, 32000u);
    EXPECT_EQ(rm.GetStream(1).streamName, "");  // ran past the end: empty
    EXPECT_EQ(rm.GetContentDescription().title, "");
    EXPECT_TRUE(rm.GetDataChunks().empty());

    // A text whose length runs past its chunk is empty; the later ones are
    // read from where the cursor stayed, as the stream rules say.
    const std::string body = Be16(200) + "ab" + Be16(0) + Be16(0) + Be16(0);
    ASSERT_TRUE(rm.ParseFile(WriteFile("cont.rm", FileHeader(1) + Chunk("CONT", 0, body)).c_str()));
    EXPECT_EQ(rm.GetContentDescription().title, "");
    EXPECT_EQ(rm.GetContentDescription().author, "");  // length "ab" = 0x6162 runs past too
}

TEST(RmFileHandler, HostileSizesEndTheWalkAtOnce) {
    for (uint32_t size : {0u, 5u}) {
        const std::string bytes = FileHeader(0xFFFFFFFF) + Chunk("JUNK", 0, "", size) + Prop(1, 1);
        const std::string path = WriteFile("spin.rm", bytes);
        const uint64_t before = BytesRead();
        CRMFileHandler rm;
        EXPECT_TRUE(rm.ParseFile(path.c_str()));
        EXPECT_LT(BytesRead() - before, 4096u) << size;
        EXPECT_EQ(rm.GetFileProperties().duration, 0u) << size;
    }

    // A PROP claiming almost 4 GiB in a sparse 1 GiB file: only its 50 bytes
    // are read, and the next position would wrap, so the walk ends.
    const std::string path = std::string(std::getenv("VXT_ROOT")) + "/huge.rm";
    const std::string head = FileHeader(3) + Chunk("PROP", 0, Prop(7000, 1).substr(10), 0xFFFFFFF0);
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
    close(fd);
    const uint64_t before = BytesRead();
    CRMFileHandler rm;
    ASSERT_TRUE(rm.ParseFile(path.c_str()));
    EXPECT_LT(BytesRead() - before, 8192u);
    EXPECT_EQ(rm.GetFileProperties().duration, 7000u);
    EXPECT_EQ(rm.GetFileProperties().chunkSize, 0xFFFFFFF0u);

    // Tiny chunks under a header count of 2^32 - 1: the walk stops after its
    // bound, so the PROP at the end is never reached.
    const std::string pair = Data(0, "") + Chunk("JUNK", 0, "");
    std::string tiny = FileHeader(0xFFFFFFFF);
    for (uint32_t i = 0; i < CRMFileHandler::kMaxHeaderChunks * 4; ++i) {
        tiny += pair;
    }
    const std::string tinyPath = WriteFile("tiny.rm", tiny + Prop(9000, 1));
    ASSERT_TRUE(rm.ParseFile(tinyPath.c_str()));
    EXPECT_EQ(rm.GetDataChunks().size(), CRMFileHandler::kMaxHeaderChunks / 2);
    EXPECT_EQ(rm.GetFileProperties().duration, 7000u);  // the one read before

    // A CONT claiming a gigabyte is read to the end of its texts only.
    const std::string contPath =
        WriteFile("bigcont.rm",
                  FileHeader(1) + Chunk("CONT", 0, Be16(1) + "t" + std::string(8, '\0'), 1u << 30) +
                      std::string(1 << 20, 'z'));
    const uint64_t beforeCont = BytesRead();
    ASSERT_TRUE(rm.ParseFile(contPath.c_str()));
    EXPECT_LT(BytesRead() - beforeCont, 8192u);
    EXPECT_EQ(rm.GetContentDescription().title, "t");
}

class RmPackets : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rm.ParseFile(WriteFile("p.rm", SampleFile()).c_str())); }
    CRMFileHandler rm;
};

TEST_F(RmPackets, KeyframesPerStreamAndForAny) {
    struct Case {
        uint32_t offset;
        uint16_t stream;
        uint32_t found;
    } cases[] = {
        {kFirstPacket, 0, 289},
        {kFirstPacket, 1, 317},
        {303, 0, 348},
        {303, CRMFileHandler::kAnyStream, 317},
        {334, 1, CRMFileHandler::kNotFound},
        {365, 0, CRMFileHandler::kNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rm.FindKeyframe(c.offset, c.stream), c.found) << c.offset << "/" << c.stream;
    }
    // Streams 0 up to the stream count minus 2: only stream 0 here.
    EXPECT_EQ(rm.FindLatestKeyframe(303), 348u);
}

TEST(RmPacketWalk, LatestKeyframeOverStreams) {
    // Three streams count streams 0 and 1; stream 1's key frame comes last.
    const std::string packets = Packet(0, 0, 2, "a") + Packet(2, 1, 2, "c") + Packet(1, 2, 0, "b") +
                                Packet(1, 3, 2, "B") + Packet(0, 4, 2, "A");
    struct Case {
        uint16_t streams;
        uint32_t latest;  // offsets from the first packet
    } cases[] = {{0, 0},
                 {1, 0},
                 {2, 0},
                 {3, 39},
                 {4, 39},
                 {5, CRMFileHandler::kNotFound},
                 {0xFFFF, CRMFileHandler::kNotFound}};
    for (const Case& c : cases) {
        const std::string bytes = FileHeader(2) + Prop(1000, c.streams) + Data(5, packets);
        CRMFileHandler rm;
        ASSERT_TRUE(rm.ParseFile(WriteFile("latest.rm", bytes).c_str()));
        const uint32_t first = rm.GetFirstPacketOffset();
        uint32_t expected = c.latest;
        if (c.streams >= 2 && c.latest != CRMFileHandler::kNotFound) {
            expected += first;
        }
        EXPECT_EQ(rm.FindLatestKeyframe(first), expected) << c.streams;
        // The same as the largest of the searches one by one.
        uint32_t largest = 0;
        for (int s = 0; s + 2 <= c.streams && s < 8; ++s) {
            largest = std::max(largest, rm.FindKeyframe(first, static_cast<uint16_t>(s)));
        }
        if (c.streams < 8) {
            EXPECT_EQ(rm.FindLatestKeyframe(first), largest) << c.streams;
        }
    }
}

TEST_F(RmPackets, ReadNextPacketAndTimes) {
    RmPacketHeader header;
    const uint8_t* packet = rm.ReadNextPacket(&header);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(header.fileOffset, kFirstPacket);
    EXPECT_EQ(header.length, 14);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packet) + 12, 2), "a0");
    EXPECT_TRUE(IsKeyframePacket(header, 0));
    ASSERT_NE(rm.ReadNextPacket(&header), nullptr);
    EXPECT_EQ(header.timestamp, 10u);
    EXPECT_FALSE(IsKeyframePacket(header, 1));
    EXPECT_EQ(rm.GetPacketPosition(), 317u);
    rm.RewindPackets();
    EXPECT_EQ(rm.GetPacketPosition(), kFirstPacket);
    rm.SetPacketPosition(365);
    EXPECT_EQ(rm.ReadNextPacket(&header), nullptr);  // end of the file

    uint32_t time = 7;
    EXPECT_EQ(rm.GetPacketTimes(317, &time), 50u);  // the next packet's time
    EXPECT_EQ(time, 40u);
    EXPECT_EQ(rm.GetPacketTimes(348, &time), 1090u);  // no next packet
    EXPECT_EQ(time, 90u);
    EXPECT_EQ(rm.GetPacketTimes(365, &time), 0u);
    EXPECT_EQ(time, 90u);
}

TEST(RmPacketWalk, ZeroLengthPacketEndsTheSearch) {
    const std::string bytes =
        FileHeader(1) + Data(2, Packet(0, 0, 0, "", 0) + Packet(0, 10, 2, "key"));
    CRMFileHandler rm;
    ASSERT_TRUE(rm.ParseFile(WriteFile("zero.rm", bytes).c_str()));
    EXPECT_EQ(rm.FindKeyframe(rm.GetFirstPacketOffset(), 0), CRMFileHandler::kNotFound);
    RmPacketHeader header;
    EXPECT_EQ(rm.ReadNextPacket(&header), nullptr);
    EXPECT_EQ(rm.GetPacketPosition(), rm.GetFirstPacketOffset());  // stays
    // A length below the header (but not 0) also ends it.
    CRMFileHandler other;
    ASSERT_TRUE(other.ParseFile(
        WriteFile("short.rm", FileHeader(1) + Data(2, Packet(0, 0, 0, "", 5) + Packet(0, 1, 2, "")))
            .c_str()));
    EXPECT_EQ(other.FindKeyframe(other.GetFirstPacketOffset(), 0), CRMFileHandler::kNotFound);
}

TEST(RmPacketWalk, PacketCutByTheEndOfTheFile) {
    const std::string whole = SampleFile();
    CRMFileHandler rm;
    ASSERT_TRUE(rm.ParseFile(WriteFile("cutpacket.rm", whole.substr(0, whole.size() - 3)).c_str()));
    RmPacketHeader header;
    int packets = 0;
    while (rm.ReadNextPacket(&header) != nullptr) {
        ++packets;
    }
    EXPECT_EQ(packets, 4);
    EXPECT_EQ(rm.GetPacketPosition(), 348u);  // stays before the cut packet
}

TEST_F(RmPackets, CopyPacketShifted) {
    const std::string packet = Packet(3, 1000, 2, "body");
    std::vector<uint8_t> out(packet.size());
    CDataStream stream(out.data(), static_cast<int>(out.size()));
    EXPECT_TRUE(rm.CopyPacketShifted(reinterpret_cast<const uint8_t*>(packet.data()),
                                     static_cast<uint32_t>(packet.size()), 250, stream));
    EXPECT_TRUE(stream.IsOk());
    EXPECT_EQ(std::string(out.begin(), out.end()), Packet(3, 750, 2, "body"));

    // An output too small for the rest skips that field and says so.
    std::vector<uint8_t> small(12);
    CDataStream smallStream(small.data(), 12);
    rm.CopyPacketShifted(reinterpret_cast<const uint8_t*>(packet.data()),
                         static_cast<uint32_t>(packet.size()), 250, smallStream);
    EXPECT_FALSE(smallStream.IsOk());
    EXPECT_EQ(std::string(small.begin(), small.begin() + 10),
              Packet(3, 750, 2, "body").substr(0, 10));
}

TEST_F(RmPackets, BuildLiveHeader) {
    std::vector<uint8_t> out(1024);
    CDataStream stream(out.data(), static_cast<int>(out.size()));
    ASSERT_TRUE(rm.BuildLiveHeader(stream));
    EXPECT_TRUE(stream.IsOk());
    PropFields live;
    live.packetCount = 0;
    live.duration = 0;
    live.indexOffset = 0xFFFFFFFF;
    live.flags = 0x0004;  // bit 0 cleared, bit 2 set
    const std::string expected = FileHeader(5) + Prop(live) +
                                 Mdpr(0, "Audio Stream", "audio/x-pn-realaudio") +
                                 Mdpr(1, "Video Stream", "video/x-pn-realvideo") +
                                 Cont("Title", "Author", "(C)", "Comment") + "DATA" +
                                 Be32(0x6FFFFFFF) + Be16(0) + Be32(5) + Be32(0);
    const int written = static_cast<int>(out.size()) - stream.GetRemaining();
    EXPECT_EQ(std::string(out.begin(), out.begin() + written), expected);
}

TEST(RmLiveHeader, PropertiesRestAndShortChunks) {
    // Bytes after the 50 of PROP are copied; a PROP shorter than 50 copies
    // nothing more.
    PropFields withExtra;
    withExtra.extra = "XYZ";
    PropFields shortProp;
    shortProp.version = 0;
    const std::string shortChunk = Chunk("PROP", 0, Prop(shortProp).substr(10, 30));  // 40 bytes
    for (const auto& [prop, tail] :
         {std::pair{Prop(withExtra), std::string("XYZ")}, std::pair{shortChunk, std::string()}}) {
        const std::string bytes = FileHeader(2) + prop + Data(0, "");
        CRMFileHandler rm;
        ASSERT_TRUE(rm.ParseFile(WriteFile("live.rm", bytes).c_str()));
        std::vector<uint8_t> out(256);
        CDataStream stream(out.data(), 256);
        EXPECT_TRUE(rm.BuildLiveHeader(stream));
        const std::string written(out.begin(), out.begin() + (256 - stream.GetRemaining()));
        const size_t dataAt = written.find("DATA");
        ASSERT_NE(dataAt, std::string::npos);
        EXPECT_EQ(written.substr(dataAt - tail.size(), tail.size()), tail);
    }
    // Without a file there is nothing to build.
    CRMFileHandler none;
    uint8_t byte = 0;
    CDataStream stream(&byte, 1);
    EXPECT_FALSE(none.BuildLiveHeader(stream));
}

}  // namespace
