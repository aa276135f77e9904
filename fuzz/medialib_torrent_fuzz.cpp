// Torrent files are outside input: the reader and the flat record must cope
// with any file.
#include <cstdint>

#include "medialib_fuzz_file.h"
#include "mls/torrent/torrent_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = WriteFuzzFile("torrent", data, size);
    CTorrentParser parser;
    if (parser.Open(path.c_str()) && parser.ReadMetadata()) {
        PercentEncodeHash(parser.GetInfoHash());
    }
    tagTorrentInfo* info = nullptr;
    if (ParseTorrentInfo(path.c_str(), &info)) {
        FreeTorrentInfo(info);
    }
    return 0;
}
