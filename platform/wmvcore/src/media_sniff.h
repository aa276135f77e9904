// What kind of media a file holds, judged by its first bytes as the
// runtime's editor does (never by its name).
#pragma once

#include <cstddef>
#include <cstdint>

namespace wmvcore {

enum class MediaKind { None, Asf, MpegAudio };

// Looks at the first `size` bytes of a file.
MediaKind SniffMedia(const uint8_t* head, size_t size);

}  // namespace wmvcore
