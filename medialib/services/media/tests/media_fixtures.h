// Small media files and trees for the finder and tags tests, made by tiny
// writers here: ASF header objects, MP3 with an ID3v2.3 tag and silent
// frames, RealMedia headers, and sized (sparse) files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media_fixtures {

// Maps drive `letter` to a fresh folder in the test's root and returns its
// native path.
std::string MapDrive(char letter);

// Writes a file (parents made) of `size` bytes: sparse zeros after `head`.
void WriteFile(const std::string& nativePath, const std::vector<uint8_t>& head, uint64_t size = 0);

struct Tags {
    std::u16string title;
    std::u16string author;
    std::u16string album;
    uint64_t seconds = 0;
};

// An ASF file: header object with file properties (duration), content
// description (title, author) and extended content description
// (WM/AlbumTitle), then nothing.
std::vector<uint8_t> MakeAsf(const Tags& tags);
// An MP3: ID3v2.3 tag (TIT2, TPE1, TALB in UTF-16) and enough silent
// 128 kbit/s frames for the duration.
std::vector<uint8_t> MakeMp3(const Tags& tags);
// An MP3 with 8-bit tag text as given (bytes in any encoding): ID3v2.3
// frames of encoding 0 (TIT2, TPE1; empty ones left out), ten seconds of
// silent frames, and an ID3v1 tag (title, artist, album).
struct EightBitTags {
    std::string v2Title;
    std::string v2Author;
    std::string v1Title;
    std::string v1Author;
    std::string v1Album;
};
std::vector<uint8_t> MakeMp3EightBit(const EightBitTags& tags);
// A RealMedia header: .RMF and PROP with the duration.
std::vector<uint8_t> MakeRealMedia(uint32_t durationMs);

// Puts a runtime built beside the test (by file name) into the system
// folder as WMVCORE.DLL; an empty name removes it.
void InstallRuntime(const std::string& builtName);

}  // namespace media_fixtures
