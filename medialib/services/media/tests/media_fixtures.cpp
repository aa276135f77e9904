/*
 * These are file and drive fixtures for the media finder tests. MapDrive gives each drive letter a
 * fresh folder under VXT_ROOT and exports it as VXT_DRIVE_<letter>. WriteFile writes a head of
 * bytes and extends it sparsely to a size. MakeAsf, MakeMp3, MakeMp3EightBit and MakeRealMedia
 * build such heads, carrying tags and a duration, from little-endian (ASF) and big-endian (ID3,
 * RealMedia) writers. InstallRuntime places a built library under the system folder's WMVCORE.DLL
 * name.
 */
#include "media_fixtures.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

namespace media_fixtures {
namespace {

// Little-endian: 0x1234 goes out as 34 12.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
// Big-endian, most significant byte first: 18 goes out as 00 00 00 12.
void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
void PutBig16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void PutBytes(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) {
    out.insert(out.end(), bytes);
}
// UTF-16LE with a zero unit.
std::vector<uint8_t> Wide(const std::u16string& text) {
    std::vector<uint8_t> out;
    for (char16_t c : text) {
        Put16(out, c);
    }
    Put16(out, 0);
    return out;
}
void PutObject(std::vector<uint8_t>& out, std::initializer_list<uint8_t> guid,
               const std::vector<uint8_t>& body) {
    PutBytes(out, guid);
    // An object's size counts its 16-byte id and 8-byte size field as well as the body, hence 24 +
    // body.
    Put64(out, 24 + body.size());
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

std::string MapDrive(char letter) {
    const fs::path root = fs::path(std::getenv("VXT_ROOT")) / (std::string("drive_") + letter);
    // Tests of one process share the root: what an earlier test left there
    // would join this test's walks.
    fs::remove_all(root);
    fs::create_directories(root);
    // Later code, such as the drive tests, finds this folder through the variable rather than the
    // return value.
    setenv((std::string("VXT_DRIVE_") + letter).c_str(), root.c_str(), 1);
    return root.string();
}

void WriteFile(const std::string& nativePath, const std::vector<uint8_t>& head, uint64_t size) {
    fs::create_directories(fs::path(nativePath).parent_path());
    {
        std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(head.data()),
                  static_cast<std::streamsize>(head.size()));
    }
    // truncate extends the file with zero bytes without writing them. A size at or below the
    // head's length leaves the file as written. A failed extension aborts the test run at once.
    if (size > head.size()) {
        if (truncate(nativePath.c_str(), static_cast<off_t>(size)) != 0) {
            std::abort();
        }
    }
}

std::vector<uint8_t> MakeAsf(const Tags& tags) {
    std::vector<uint8_t> objects;
    // File properties: the play duration in 100-ns units, no preroll.
    std::vector<uint8_t> properties(16, 0x11);   // file id
    Put64(properties, 0);                        // file size
    Put64(properties, 0);                        // creation date
    Put64(properties, 0);                        // data packets
    // The duration is in 100-ns units: 5 seconds gives 50,000,000.
    Put64(properties, tags.seconds * 10000000);  // play duration
    Put64(properties, tags.seconds * 10000000);  // send duration
    Put64(properties, 0);                        // preroll
    Put32(properties, 2);                        // flags: seekable
    Put32(properties, 3200);
    Put32(properties, 3200);
    Put32(properties, 128000);
    PutObject(objects,
              {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20,
               0x53, 0x65},
              properties);
    // Stream properties: one audio stream (PCM-like wave format).
    std::vector<uint8_t> stream;
    PutBytes(stream, {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11, 0xA8, 0xFD, 0x00, 0x80, 0x5F,
                      0x5C, 0x44, 0x2B});  // audio
    PutBytes(stream, {0x00, 0x57, 0xFB, 0x20, 0x55, 0x5B, 0xCF, 0x11, 0xA8, 0xFD, 0x00, 0x80, 0x5F,
                      0x5C, 0x44, 0x2B});  // no error correction
    Put64(stream, 0);                      // time offset
    Put32(stream, 18);                     // wave format
    Put32(stream, 0);
    Put16(stream, 1);  // stream number
    Put32(stream, 0);
    Put16(stream, 0x161);
    Put16(stream, 2);
    Put32(stream, 44100);
    Put32(stream, 16000);
    Put16(stream, 4);
    Put16(stream, 16);
    Put16(stream, 0);
    PutObject(objects,
              {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11, 0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20,
               0x53, 0x65},
              stream);
    // Content description: title and author.
    const std::vector<uint8_t> title = Wide(tags.title), author = Wide(tags.author);
    std::vector<uint8_t> content;
    // The lengths are byte counts that include the zero unit: a one-letter title gives 4.
    Put16(content, static_cast<uint16_t>(title.size()));
    Put16(content, static_cast<uint16_t>(author.size()));
    Put16(content, 0);
    Put16(content, 0);
    Put16(content, 0);
    content.insert(content.end(), title.begin(), title.end());
    content.insert(content.end(), author.begin(), author.end());
    PutObject(objects,
              {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62,
               0xCE, 0x6C},
              content);
    // Extended content description: the album.
    std::vector<uint8_t> extended;
    Put16(extended, 1);
    const std::vector<uint8_t> name = Wide(u"WM/AlbumTitle"), album = Wide(tags.album);
    Put16(extended, static_cast<uint16_t>(name.size()));
    extended.insert(extended.end(), name.begin(), name.end());
    Put16(extended, 0);  // a text
    Put16(extended, static_cast<uint16_t>(album.size()));
    extended.insert(extended.end(), album.begin(), album.end());
    PutObject(objects,
              {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11, 0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E,
               0xA8, 0x50},
              extended);

    std::vector<uint8_t> file;
    PutBytes(file, {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00,
                    0x62, 0xCE, 0x6C});
    // 30 is the header object's own size: 16-byte id, 8-byte size, 4-byte object count and 2
    // further bytes. 30 plus the four objects gives the total.
    Put64(file, 30 + objects.size());
    // This count matches the four objects put above.
    Put32(file, 4);
    file.push_back(1);
    file.push_back(2);
    file.insert(file.end(), objects.begin(), objects.end());
    return file;
}

namespace {

// ID3v2.3 frame: a 4-character id, a plain big-endian body size, and two zero flag bytes.
void PutId3v2Frame(std::vector<uint8_t>& frames, const char* id, const std::vector<uint8_t>& body) {
    frames.insert(frames.end(), id, id + 4);
    PutBig32(frames, static_cast<uint32_t>(body.size()));
    PutBig16(frames, 0);
    frames.insert(frames.end(), body.begin(), body.end());
}

// An ID3v2.3 tag holding `frames`, then silent frames (MPEG-1 layer III,
// 128 kbit/s, 44.1 kHz, no padding: 417 bytes a frame) for the duration.
std::vector<uint8_t> Id3v2AndAudio(const std::vector<uint8_t>& frames, uint64_t seconds) {
    std::vector<uint8_t> file{'I', 'D', '3', 3, 0, 0};
    const auto size = static_cast<uint32_t>(frames.size());
    // The tag size is written 7 bits per byte, with the top bit clear. A 200-byte frame area gives
    // 00 00 01 48, since 200 = 1 × 128 + 72.
    for (int shift : {21, 14, 7, 0}) {
        file.push_back(static_cast<uint8_t>((size >> shift) & 0x7F));
    }
    file.insert(file.end(), frames.begin(), frames.end());
    // At 128000 bit/s, 16000 bytes make one second. 5 seconds gives 80000 / 417 = 191, plus 1, so
    // 192 frames. Each frame is a 4-byte header and 413 zero bytes.
    const uint64_t count = seconds * 128000 / 8 / 417 + 1;
    for (uint64_t i = 0; i < count; ++i) {
        PutBytes(file, {0xFF, 0xFB, 0x90, 0x00});
        file.resize(file.size() + 413, 0);
    }
    return file;
}

}  // namespace

std::vector<uint8_t> MakeMp3(const Tags& tags) {
    std::vector<uint8_t> frames;
    auto frame = [&](const char* id, const std::u16string& text) {
        // Encoding byte 1, then FF FE. Each character follows low byte first, and no terminator is
        // added.
        std::vector<uint8_t> body{1, 0xFF, 0xFE};  // UTF-16 with a byte-order mark
        for (char16_t c : text) {
            Put16(body, c);
        }
        PutId3v2Frame(frames, id, body);
    };
    frame("TIT2", tags.title);
    frame("TPE1", tags.author);
    frame("TALB", tags.album);
    return Id3v2AndAudio(frames, tags.seconds);
}

std::vector<uint8_t> MakeMp3EightBit(const EightBitTags& tags) {
    std::vector<uint8_t> frames;
    auto frame = [&](const char* id, const std::string& text) {
        // A frame with empty text is left out, so only ID3v1 fields speak for that tag.
        if (!text.empty()) {
            std::vector<uint8_t> body{0};  // encoding 0: 8-bit text
            body.insert(body.end(), text.begin(), text.end());
            PutId3v2Frame(frames, id, body);
        }
    };
    frame("TIT2", tags.v2Title);
    frame("TPE1", tags.v2Author);
    // The ID3v1 block goes after the 10 seconds of audio, at the end of the file.
    std::vector<uint8_t> file = Id3v2AndAudio(frames, 10);
    // ID3v1: "TAG", title, artist, album (30 bytes each, zero-filled), year,
    // comment, genre.
    PutBytes(file, {'T', 'A', 'G'});
    for (const std::string* field : {&tags.v1Title, &tags.v1Author, &tags.v1Album}) {
        // Longer text is cut at 30 bytes, and shorter text is padded with zero bytes.
        std::string padded = field->substr(0, 30);
        padded.resize(30, '\0');
        file.insert(file.end(), padded.begin(), padded.end());
    }
    // 4 zero bytes for the year and 30 for the comment, then the genre byte.
    file.resize(file.size() + 4 + 30, 0);
    file.push_back(255);
    return file;
}

std::vector<uint8_t> MakeRealMedia(uint32_t durationMs) {
    std::vector<uint8_t> file{'.', 'R', 'M', 'F'};
    // 18 is the header chunk's size: 4-byte id, 4-byte size, 2-byte version, then two 4-byte
    // fields.
    PutBig32(file, 18);
    PutBig16(file, 0);
    PutBig32(file, 0);
    PutBig32(file, 1);
    file.insert(file.end(), {'P', 'R', 'O', 'P'});
    // 50 = 4-byte id + 4-byte size + 2-byte version + nine 4-byte values + two 2-byte values. The
    // duration in milliseconds is the sixth value.
    PutBig32(file, 50);
    PutBig16(file, 0);
    for (uint32_t v : {64000u, 64000u, 1000u, 1000u, 10u, durationMs, 0u, 0u, 0u}) {
        PutBig32(file, v);
    }
    PutBig16(file, 0);
    PutBig16(file, 0);
    return file;
}

void InstallRuntime(const std::string& builtName) {
    const fs::path system = plat::fs::Native(plat::GetSystemDirectoryA());
    fs::create_directories(system);
    // Any copy left by an earlier test is removed first. An empty name leaves no runtime
    // installed.
    fs::remove(system / "WMVCORE.DLL");
    if (builtName.empty()) {
        return;
    }
    // The built library is looked for in the folder of the running test binary.
    const fs::path built = fs::path(plat::fs::Native(plat::GetModuleFileNameA())).parent_path();
    fs::copy_file(built / builtName, system / "WMVCORE.DLL");
}

}  // namespace media_fixtures
