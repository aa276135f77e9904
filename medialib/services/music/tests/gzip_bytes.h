// Gzip members made for tests: zlib's own gzip output, or a member with a
// chosen header (flags, extra field, name, comment, header check) around a
// raw deflate stream.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>

// Negative window bits ask for raw deflate with no zlib or gzip wrapper, so GzipMember can supply
// its own header.
inline std::string RawDeflate(const std::string& data, int level = 6) {
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case output size, so the single deflate call with Z_FINISH has
    // room to finish.
    std::string out(deflateBound(&stream, data.size()) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Writes little-endian, as the gzip trailer stores its CRC-32 and its length.
inline void PutLe32(std::string* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out->push_back(static_cast<char>(value >> (8 * i)));
    }
}

struct GzipHeader {
    uint8_t flags = 0;
    std::string extra;    // flag 0x04
    std::string name;     // flag 0x08
    std::string comment;  // flag 0x10
    // flag 0x02 adds two bytes
};

inline std::string GzipMember(const std::string& data, const GzipHeader& header = {}) {
    // The fixed 10-byte header is magic 1f 8b, method 8 (deflate), the chosen flags, four zero
    // time bytes, zero extra flags and an OS byte.
    std::string out = {'\x1f', '\x8b', '\x08', static_cast<char>(header.flags), 0, 0, 0, 0, 0, 3};
    if (header.flags & 0x04) {
        // The extra length is two bytes, low byte first: a 300-byte extra field writes 0x2C then
        // 0x01.
        out.push_back(static_cast<char>(header.extra.size()));
        out.push_back(static_cast<char>(header.extra.size() >> 8));
        out += header.extra;
    }
    if (header.flags & 0x08) {
        out += header.name;
        out.push_back('\0');
    }
    if (header.flags & 0x10) {
        out += header.comment;
        out.push_back('\0');
    }
    if (header.flags & 0x02) {
        // These two bytes are fixed rather than computed from the header, so the "header check"
        // test passes only when the reader skips them.
        out += "\x12\x34";
    }
    out += RawDeflate(data);
    // The trailer holds the CRC-32 of the uncompressed data and then its size modulo 2^32.
    PutLe32(&out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                              static_cast<uInt>(data.size()))));
    PutLe32(&out, static_cast<uint32_t>(data.size()));
    return out;
}

// zlib's gunzip of a whole input (all members), as the reference.
inline std::string ZlibGunzip(const std::string& gz) {
    z_stream stream{};
    // 16 + MAX_WBITS asks zlib to decode gzip framing.
    inflateInit2(&stream, 16 + MAX_WBITS);
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    stream.avail_in = static_cast<uInt>(gz.size());
    char buffer[65536];
    while (true) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        const int status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
        if (status == Z_STREAM_END) {
            if (stream.avail_in == 0) {
                break;
            }
            // With input left after a member ends, inflateReset starts the next member, so
            // concatenated members are all unpacked.
            inflateReset(&stream);
            continue;
        }
        // Any other status, such as trailing bytes that are not a member or cut input, ends the
        // loop and keeps what came out so far.
        if (status != Z_OK) {
            break;
        }
    }
    inflateEnd(&stream);
    return out;
}

// Text-like random data (compresses somewhat) or bytes of any value.
inline std::string RandomData(std::mt19937& random, size_t size, bool textLike) {
    std::string data(size, '\0');
    std::uniform_int_distribution<int> byte(0, 255);
    // Only eight letters appear, so text-like data repeats enough to compress.
    std::uniform_int_distribution<int> letter('a', 'h');
    for (char& c : data) {
        c = static_cast<char>(textLike ? letter(random) : byte(random));
    }
    return data;
}
