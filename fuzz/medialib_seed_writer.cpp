// Seed corpora for the media readers' fuzz targets, made by the same writers
// the tests use: medialib_seed_writer <folder>.
#include <filesystem>
#include <fstream>
#include <string>

#include "rm_test_writer.h"
#include "torrent_test_writer.h"

namespace {

// Creates the folder and any missing parents before each write, so it works on an empty root; the
// stream is a temporary, so the file is flushed and closed by the end of the statement, and an
// existing file of that name is overwritten.
void Save(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the root folder, is required; anything else exits with status 2 and
    // writes nothing.
    if (argc != 2) {
        return 2;
    }
    const std::filesystem::path root = argv[1];
    using namespace rm_test;
    Save(root / "realmedia", "sample.rm", SampleFile());
    // A file with two data chunks, each holding one packet.
    Save(root / "realmedia", "two-data.rm",
         FileHeader(3) + Prop(1000, 1) + Data(1, Packet(0, 0, 2, "p")) +
             Data(1, Packet(0, 5, 0, "q")));
    Save(root / "realmedia", "content.rm",
         FileHeader(1) + Cont("", "A", "", std::string(300, 'c')));

    using namespace torrent_test;
    TorrentSpec multi;
    // The first announce tier pairs the spec's own announce address with a second tracker on a
    // loopback port.
    multi.announceList = {{multi.announce, "http://127.0.0.1:1/b"}};
    Save(root / "torrent", "multi.torrent", Torrent(multi));
    TorrentSpec single;
    single.length = 100000;
    Save(root / "torrent", "single.torrent", Torrent(single));
    // The same multi-file torrent also seeds the bencode target, beside a plain list of a string,
    // an integer and a dictionary.
    Save(root / "bencode", "multi.torrent", Torrent(multi));
    Save(root / "bencode", "values", List({Str("spam"), Int(42), Dict({{"cow", Str("moo")}})}));
    return 0;
}
