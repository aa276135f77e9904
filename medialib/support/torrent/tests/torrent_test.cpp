// The torrent reader: trackers, names and paths, the file list, the info hash
// and file ids (checked against OpenSSL's digests), hostile piece data, and
// the flat record.
#include "mls/torrent/torrent_parser.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "mls/hash/base32.h"
#include "torrent_test_writer.h"

namespace {

using namespace torrent_test;

// Writes the bytes to a new file in the directory named by VXT_ROOT; the counter gives each call
// its own name (t1.torrent, t2.torrent, ...), so earlier cases' files are not overwritten during a
// run.
std::string WriteFile(const std::string& bytes) {
    static int counter = 0;
    const std::string path =
        std::string(std::getenv("VXT_ROOT")) + "/t" + std::to_string(++counter) + ".torrent";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The raw digest bytes of `bytes` under the given OpenSSL algorithm, as a string of the digest's
// size: 20 for SHA-1, 16 for MD5.
std::string Digest(const EVP_MD* md, const std::string& bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &size, md, nullptr);
    return std::string(reinterpret_cast<char*>(out), size);
}

// The low `bytes` bytes of value, least significant first: Little(40000, 8) gives 0x40, 0x9C, then
// six zero bytes.
std::string Little(uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>(value >> (8 * i));
    }
    return out;
}

// MD5 of the pieces from `first` to `last`, the length and the index.
std::string ExpectedFileId(const std::string& pieces, int first, int last, uint64_t length,
                           uint32_t index) {
    // Piece i's hash starts at byte i*20, so pieces 0 to 2 are the first 60 bytes; the length adds
    // 8 bytes and the index 4.
    return Digest(EVP_md5(), pieces.substr(first * 20, (last - first + 1) * 20) +
                                 Little(length, 8) + Little(index, 4));
}

// Builds the flat record from a file holding `bytes` and frees it when the test ends; ok is
// ParseTorrentInfo's result.
struct Record {
    explicit Record(const std::string& bytes) {
        ok = ParseTorrentInfo(WriteFile(bytes).c_str(), &info);
    }
    ~Record() { FreeTorrentInfo(info); }
    tagTorrentInfo* info = nullptr;
    bool ok = false;
};

TEST(Torrent, MultiFileRecord) {
    TorrentSpec spec;
    spec.files = {{{"CD1", "track.mp3"}, 40000}, {{"empty"}, 0}, {{"cover.jpg"}, 1000}};
    const std::string bytes = Torrent(spec);
    Record record(bytes);
    ASSERT_TRUE(record.ok);
    const tagTorrentInfo& info = *record.info;

    // The info hash is the SHA-1 of the info dictionary's bytes as they stand.
    const std::string expectedHash = Digest(EVP_sha1(), Info(spec));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.infoHash), 20), expectedHash);
    char text[33];
    // Base32 of 160 bits takes 32 characters, plus the terminating zero in text[33].
    Base32Encode(reinterpret_cast<const uint8_t*>(expectedHash.data()), 20, text);
    EXPECT_STREQ(info.infoHashText, text);
    EXPECT_EQ(std::strlen(info.infoHashText), 32u);

    EXPECT_STREQ(info.name, "Album");
    EXPECT_STREQ(info.comment, "a comment");
    EXPECT_STREQ(info.creator, "maker 1.0");
    EXPECT_EQ(info.creationDate, 1262304000);
    EXPECT_EQ(info.pieceLength, 16384);
    // The spec's Pieces(4), though 41000 bytes at 16384 per piece need only 3.
    EXPECT_EQ(info.pieceCount, 4);
    // The empty file is left out and takes no index.
    ASSERT_EQ(info.fileCount, 2);
    // 40000 plus 1000: the empty file adds nothing.
    EXPECT_EQ(info.totalSize, 41000u);
    EXPECT_STREQ(info.files[0].path, "Album\\CD1\\track.mp3");
    EXPECT_EQ(info.files[0].offset, 0u);
    EXPECT_STREQ(info.files[1].path, "Album\\cover.jpg");
    // Offsets run through the kept files only, so the cover starts where the track ends.
    EXPECT_EQ(info.files[1].offset, 40000u);

    // 40000 bytes end in piece 2; the cover lies in piece 2 too.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.files[0].fileId), 16),
              ExpectedFileId(spec.pieces, 0, 2, 40000, 0));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.files[1].fileId), 16),
              ExpectedFileId(spec.pieces, 2, 2, 1000, 1));
}

TEST(Torrent, SingleFileOfThreeGiB) {
    TorrentSpec spec;
    spec.name = "movie.mkv";
    // 3 GiB lies beyond 32 bits, so file length and total must keep 64 bits.
    spec.length = int64_t{3} << 30;
    spec.pieceLength = 1 << 20;
    // 3 GiB in 1 MiB pieces is 3072 pieces.
    spec.pieces = Pieces(3072);
    Record record(Torrent(spec));
    ASSERT_TRUE(record.ok);
    ASSERT_EQ(record.info->fileCount, 1);
    EXPECT_EQ(record.info->files[0].length, uint64_t{3} << 30);
    EXPECT_EQ(record.info->totalSize, uint64_t{3} << 30);
    EXPECT_STREQ(record.info->files[0].path, "movie.mkv");
    // The single file spans every piece, 0 to 3071.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.info->files[0].fileId), 16),
              ExpectedFileId(spec.pieces, 0, 3071, uint64_t{3} << 30, 0));
}

TEST(Torrent, FilesBeyondThePiecesHashOnlyPiecesThatExist) {
    TorrentSpec spec;
    spec.pieces = Pieces(2);  // 32 KiB of pieces for 160 KiB of files
    spec.files.clear();
    // At 16 KiB each, file i covers exactly piece i, so only files 0 and 1 have piece hashes.
    for (int i = 0; i < 10; ++i) {
        spec.files.push_back({{"f" + std::to_string(i)}, 16384});
    }
    // A piece string whose length is not a multiple of 20 counts whole pieces.
    spec.pieces += "tail";
    Record record(Torrent(spec));
    ASSERT_TRUE(record.ok);
    ASSERT_EQ(record.info->fileCount, 10);
    // 44 bytes of pieces give 2 whole pieces; the 4-byte tail is dropped.
    EXPECT_EQ(record.info->pieceCount, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.info->files[1].fileId), 16),
              ExpectedFileId(spec.pieces, 1, 1, 16384, 1));
    // File 9 lies past the last piece: its id hashes only the length and the index.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.info->files[9].fileId), 16),
              Digest(EVP_md5(), Little(16384, 8) + Little(9, 4)));
}

TEST(Torrent, TrackersAndTexts) {
    TorrentSpec spec;
    // The first tier repeats the announce address, and the second tier is empty.
    spec.announceList = {{spec.announce, "http://127.0.0.1:1/b"}, {}, {"http://127.0.0.1:2/c"}};
    spec.comment = "";  // an empty string is accepted, and stays empty
    // No createdby key is written at all.
    spec.createdBy.reset();
    CTorrentParser parser;
    ASSERT_TRUE(parser.Open(WriteFile(Torrent(spec)).c_str()));
    ASSERT_TRUE(parser.ReadMetadata());
    // The announce address, then the first address of each non-empty tier.
    EXPECT_EQ(parser.GetTrackers(),
              (std::vector<std::string>{spec.announce, spec.announce, "http://127.0.0.1:2/c"}));
    EXPECT_EQ(parser.GetComment(), "");
    EXPECT_EQ(parser.GetCreator(), "");
    // The default spec's two files.
    EXPECT_EQ(parser.GetFiles().size(), 2u);
    EXPECT_NE(parser.GetValue("announce"), nullptr);
    EXPECT_EQ(parser.GetValue("nothing"), nullptr);
    // Reading twice gives the same, not twice as much.
    ASSERT_TRUE(parser.ReadMetadata());
    EXPECT_EQ(parser.GetTrackers().size(), 3u);
    // Open with null reads the same path again.
    ASSERT_TRUE(parser.Open(nullptr));
    EXPECT_TRUE(parser.HasMetadata());
}

TEST(Torrent, PublisherFromTheInfoDictionary) {
    // A minimal single-file info dictionary that holds the publisher fields, with none in the
    // root.
    const std::string info = Dict({{"length", Int(5)},
                                   {"name", Str("x")},
                                   {"piece length", Int(16)},
                                   {"pieces", Str(Pieces(1))},
                                   {"publisher", Str("pub")},
                                   {"publisher-url", Str("http://127.0.0.1/")}});
    CTorrentParser parser;
    ASSERT_TRUE(parser.Open(
        WriteFile(Dict({{"announce", Str("http://127.0.0.1/a")}, {"info", info}})).c_str()));
    ASSERT_TRUE(parser.ReadMetadata());
    EXPECT_EQ(parser.GetPublisher(), "pub");
    EXPECT_EQ(parser.GetPublisherUrl(), "http://127.0.0.1/");
}

// The only file's path list holds an integer where a name belongs.
std::string BadPathElement() {
    TorrentSpec spec;
    spec.files = {{{"a", "b"}, 5}};
    std::string bytes = Torrent(spec);
    // Both texts are 8 bytes long, so only the second element's kind changes from string to
    // integer.
    return bytes.replace(bytes.find("l1:a1:be"), 8, "l1:ai7ee");
}

TEST(Torrent, IncompleteOrHostileTorrentsMakeNoRecord) {
    // Builds a default torrent after `change` alters one part of the spec.
    auto with = [](auto change) {
        TorrentSpec spec;
        change(spec);
        return Torrent(spec);
    };
    struct Case {
        const char* name;
        std::string bytes;
        // Whether Open succeeds, i.e. whether the root has announce and info keys; the record must
        // fail in every case.
        bool opens;
    } cases[] = {
        {"no info", with([](TorrentSpec& s) { s.withInfo = false; }), false},
        {"no pieces", with([](TorrentSpec& s) { s.withPieces = false; }), true},
        {"piece length 0", with([](TorrentSpec& s) { s.pieceLength = 0; }), true},
        {"piece length 2^31", with([](TorrentSpec& s) { s.pieceLength = int64_t{1} << 31; }), true},
        {"no files", with([](TorrentSpec& s) {
             // The only file has length 0 and is dropped, leaving no files.
             s.files = {{{"a"}, 0}};
         }),
         true},
        {"path element not a string", BadPathElement(), true},
        {"lengths that wrap 64 bits", with([](TorrentSpec& s) {
             // Three lengths of INT64_MAX add up past 64 bits.
             s.files = {{{"a"}, INT64_MAX}, {{"b"}, INT64_MAX}, {{"c"}, INT64_MAX}};
         }),
         true},
        {"not bencode", "garbage", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFile(c.bytes);
        CTorrentParser parser;
        EXPECT_EQ(parser.Open(path.c_str()), c.opens) << c.name;
        // A non-null start value shows that a failed parse sets the output to null.
        tagTorrentInfo* info = reinterpret_cast<tagTorrentInfo*>(1);
        EXPECT_FALSE(ParseTorrentInfo(path.c_str(), &info)) << c.name;
        EXPECT_EQ(info, nullptr) << c.name;
    }
    tagTorrentInfo* info = nullptr;
    // A file that does not exist fails as well.
    EXPECT_FALSE(
        ParseTorrentInfo((std::string(std::getenv("VXT_ROOT")) + "/missing").c_str(), &info));
    // Freeing a null record is accepted and returns true.
    EXPECT_TRUE(FreeTorrentInfo(nullptr));
}

TEST(Torrent, DamagedFileKeepsTheValuesBeforeTheDamage) {
    // Garbage after a complete dictionary: the reader still has it.
    Record record(Torrent(TorrentSpec()) + "x");
    EXPECT_TRUE(record.ok);
}

TEST(Torrent, PercentEncodedHash) {
    uint8_t hash[20];
    for (int i = 0; i < 20; ++i) {
        // Ten bytes used twice: letters and a digit, then bytes that must be escaped, among them
        // 0x00 and 0xFF.
        hash[i] = static_cast<uint8_t>("aZ9-~\x00\xFF./_"[i % 10]);
    }
    // Each escape is upper-case hex: - gives %2D and / gives %2F.
    EXPECT_EQ(PercentEncodeHash(hash), "aZ9%2D%7E%00%FF%2E%2F%5FaZ9%2D%7E%00%FF%2E%2F%5F");
}

}  // namespace
