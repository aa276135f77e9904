// Tiny writer of RealMedia files for tests and fuzz seeds: chunks with their
// preamble, big-endian fields, packets.
#pragma once

#include <cstdint>
#include <string>

namespace rm_test {

inline std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

inline std::string Be16(uint16_t v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A chunk whose size field counts the preamble and the body, unless `size`
// says otherwise.
inline std::string Chunk(const char* id, uint16_t version, const std::string& body,
                         int64_t size = -1) {
    const uint32_t stated =
        size < 0 ? static_cast<uint32_t>(10 + body.size()) : static_cast<uint32_t>(size);
    return std::string(id, 4) + Be32(stated) + Be16(version) + body;
}

inline std::string FileHeader(uint32_t headerCount, uint16_t version = 0) {
    return Chunk(".RMF", version, Be32(0) + Be32(headerCount));
}

// The file properties; the defaults are those of the sample file.
struct PropFields {
    uint32_t maxBitRate = 1000000, avgBitRate = 500000, maxPacketSize = 1400, avgPacketSize = 700;
    uint32_t packetCount = 5, duration = 3723000, preroll = 2000;
    uint32_t indexOffset = 0x12345678, dataOffset = 0x100;
    uint16_t streamCount = 2, flags = 0x0001, version = 0;
    std::string extra;  // bytes after the 50 of the layout
};

inline std::string Prop(const PropFields& f) {
    std::string body;
    for (uint32_t v : {f.maxBitRate, f.avgBitRate, f.maxPacketSize, f.avgPacketSize, f.packetCount,
                       f.duration, f.preroll, f.indexOffset, f.dataOffset}) {
        body += Be32(v);
    }
    return Chunk("PROP", f.version, body + Be16(f.streamCount) + Be16(f.flags) + f.extra);
}

inline std::string Prop(uint32_t duration, uint16_t streamCount) {
    PropFields fields;
    fields.duration = duration;
    fields.streamCount = streamCount;
    return Prop(fields);
}

inline std::string Mdpr(uint16_t stream, const std::string& name, const std::string& mime,
                        uint32_t duration = 60000, uint16_t version = 0) {
    std::string body = Be16(stream);
    for (uint32_t v : {64000u, 32000u, 600u, 300u, 0u, 1000u, duration}) {
        body += Be32(v);
    }
    body += static_cast<char>(name.size()) + name + static_cast<char>(mime.size()) + mime;
    body += Be32(4) + "spec";  // type-specific data, not decoded
    return Chunk("MDPR", version, body);
}

inline std::string Cont(const std::string& title, const std::string& author,
                        const std::string& copyright, const std::string& comment) {
    std::string body;
    for (const std::string* text : {&title, &author, &copyright, &comment}) {
        body += Be16(static_cast<uint16_t>(text->size())) + *text;
    }
    return Chunk("CONT", 0, body);
}

inline std::string Packet(uint16_t stream, uint32_t timestamp, uint8_t flags,
                          const std::string& payload, int length = -1) {
    const uint16_t stated =
        length < 0 ? static_cast<uint16_t>(12 + payload.size()) : static_cast<uint16_t>(length);
    return Be16(0) + Be16(stated) + Be16(stream) + Be32(timestamp) + char(0) +
           static_cast<char>(flags) + payload;
}

// A DATA chunk with its packets.
inline std::string Data(uint32_t packetCount, const std::string& packets, uint32_t next = 0) {
    return Chunk("DATA", 0, Be32(packetCount) + Be32(next) + packets);
}

// The packets of the sample file: two streams, key frames in both.
inline std::string SamplePackets() {
    return Packet(0, 0, 2, "a0") + Packet(1, 10, 0, "v0") + Packet(1, 40, 2, "v1key") +
           Packet(0, 50, 0, "a1") + Packet(0, 90, 2, "a2key");
}

// A whole file: file header, properties, two streams, content, one DATA.
inline std::string SampleFile() {
    return FileHeader(5) + Prop(3723000, 2) + Mdpr(0, "Audio Stream", "audio/x-pn-realaudio") +
           Mdpr(1, "Video Stream", "video/x-pn-realvideo") +
           Cont("Title", "Author", "(C)", "Comment") + Data(5, SamplePackets());
}

}  // namespace rm_test
