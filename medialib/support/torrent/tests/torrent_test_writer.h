// Tiny bencode and torrent writer for tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace torrent_test {

// A bencode byte string: decimal length, a colon, the bytes; spam gives 4:spam.
inline std::string Str(const std::string& text) {
    return std::to_string(text.size()) + ":" + text;
}

// A decimal integer between i and e; negative values keep their sign, so -42 gives i-42e.
inline std::string Int(int64_t value) {
    return "i" + std::to_string(value) + "e";
}

// Items must already be encoded; they are joined between l and e.
inline std::string List(const std::vector<std::string>& items) {
    std::string out = "l";
    for (const std::string& item : items) {
        out += item;
    }
    return out + "e";
}

// Keys are written in the order given (duplicates allowed).
inline std::string Dict(const std::vector<std::pair<std::string, std::string>>& pairs) {
    // Keys are encoded here as strings; values must already be encoded.
    std::string out = "d";
    for (const auto& [key, value] : pairs) {
        out += Str(key) + value;
    }
    return out + "e";
}

// `count` distinct 20-byte piece hashes.
inline std::string Pieces(int count) {
    std::string pieces;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < 20; ++j) {
            // Byte j of piece i is (i*31 + j*7 + 1) mod 256, so piece 0 starts with 1 and piece 1
            // with 32.
            pieces += static_cast<char>((i * 31 + j * 7 + 1) & 0xFF);
        }
    }
    return pieces;
}

struct FileSpec {
    std::vector<std::string> path;
    int64_t length = 0;
};

struct TorrentSpec {
    std::string announce = "http://127.0.0.1:6969/announce";
    std::vector<std::vector<std::string>> announceList;
    std::string name = "Album";
    int64_t pieceLength = 16384;
    std::string pieces = Pieces(4);
    // When set, Info writes a length key instead of the files list.
    std::optional<int64_t> length;  // a single-file torrent
    // Two files, 41000 bytes in all.
    std::vector<FileSpec> files = {{{"CD1", "track.mp3"}, 40000}, {{"cover.jpg"}, 1000}};
    std::optional<std::string> comment = std::string("a comment");
    std::optional<std::string> createdBy = std::string("maker 1.0");
    int64_t creationDate = 1262304000;
    bool withInfo = true;
    bool withPieces = true;
};

// Exactly the bytes Torrent embeds under info, so a test can hash them on its own; keys go in
// sorted order: files or length, name, piece length, pieces.
inline std::string Info(const TorrentSpec& spec) {
    std::vector<std::pair<std::string, std::string>> info;
    if (spec.length) {
        info.push_back({"length", Int(*spec.length)});
    } else {
        std::vector<std::string> files;
        for (const FileSpec& file : spec.files) {
            std::vector<std::string> path;
            for (const std::string& part : file.path) {
                path.push_back(Str(part));
            }
            files.push_back(Dict({{"length", Int(file.length)}, {"path", List(path)}}));
        }
        info.push_back({"files", List(files)});
    }
    info.push_back({"name", Str(spec.name)});
    info.push_back({"piece length", Int(spec.pieceLength)});
    if (spec.withPieces) {
        info.push_back({"pieces", Str(spec.pieces)});
    }
    return Dict(info);
}

// Root keys go in sorted order: announce, announce-list, comment, createdby, creation date, info;
// optional ones are left out when unset or switched off.
inline std::string Torrent(const TorrentSpec& spec) {
    std::vector<std::pair<std::string, std::string>> root = {{"announce", Str(spec.announce)}};
    if (!spec.announceList.empty()) {
        std::vector<std::string> tiers;
        for (const auto& tier : spec.announceList) {
            std::vector<std::string> addresses;
            for (const std::string& address : tier) {
                addresses.push_back(Str(address));
            }
            tiers.push_back(List(addresses));
        }
        root.push_back({"announce-list", List(tiers)});
    }
    if (spec.comment) {
        root.push_back({"comment", Str(*spec.comment)});
    }
    if (spec.createdBy) {
        root.push_back({"createdby", Str(*spec.createdBy)});
    }
    root.push_back({"creation date", Int(spec.creationDate)});
    if (spec.withInfo) {
        root.push_back({"info", Info(spec)});
    }
    return Dict(root);
}

}  // namespace torrent_test
