// Shared steps of the record readers and writers.
#pragma once

#include <cstdint>
#include <string>

#include "mls/io/data_stream.h"

namespace record_fields {

// Bytes a text takes on the wire, terminator included.
inline int64_t TextBytes(const std::u16string& text) {
    return 2 * (static_cast<int64_t>(text.size()) + 1);
}

// Whether `count` items of at least `minBytes` each can still follow; a
// count that cannot (negative, or more than the bytes left) fails the
// stream, so nothing is allocated for it.
inline bool CountFits(CDataStream& stream, int64_t count, int minBytes) {
    if (!stream.IsOk()) {
        return false;
    }
    if (count < 0 || count > stream.GetRemaining() / minBytes) {
        stream.MarkFailed();
        return false;
    }
    return true;
}

// Writes a length field; a length beyond int32 fails the stream instead.
inline bool WriteLength(CDataStream& stream, int64_t length) {
    if (length > INT32_MAX) {
        stream.MarkFailed();
        return false;
    }
    stream.WriteInt32(static_cast<int32_t>(length));
    return true;
}

// After a window's fields: the outer stream takes the window's failure.
inline void CloseWindow(CDataStream& outer, const CDataStream& window) {
    if (!window.IsOk()) {
        outer.MarkFailed();
    }
}

}  // namespace record_fields
