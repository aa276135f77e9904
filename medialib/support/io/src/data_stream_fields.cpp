// The field operations of message-bus payloads: every read checks the ok
// flag first, every access is all or nothing.
#include <climits>
#include <cstring>

#include "mls/io/data_stream.h"

// Value-initialized, so a failed read yields 0 and leaves the cursor where it was. The memcpy
// keeps unaligned fields readable.
template <class Value>
Value CDataStream::ReadField() {
    Value value{};
    if (m_ok && Fits(sizeof(Value))) {
        std::memcpy(&value, m_cursor, sizeof(Value));
        m_cursor += sizeof(Value);
    }
    return value;
}

int32_t CDataStream::ReadInt32() {
    return ReadField<int32_t>();
}

int64_t CDataStream::ReadInt64() {
    return ReadField<int64_t>();
}

float CDataStream::ReadFloat() {
    return ReadField<float>();
}

uint16_t CDataStream::ReadUInt16() {
    return ReadField<uint16_t>();
}

uint8_t CDataStream::ReadUInt8() {
    return ReadField<uint8_t>();
}

// Only whole units are searched: with 5 bytes left and units of 2, the odd last byte is ignored,
// so a terminator must lie within the first 4 bytes.
int CDataStream::FindTerminator(int unitSize) const {
    const int units = GetRemaining() / unitSize;
    if (units <= 0) {
        return -1;  // an empty stream may have no buffer at all
    }
    if (unitSize == 1) {
        const void* zero = std::memchr(m_cursor, 0, static_cast<size_t>(units));
        return zero != nullptr ? static_cast<int>(static_cast<const uint8_t*>(zero) - m_cursor)
                               : -1;
    }
    // Whole units only: a unit is read as one 16-bit value.
    for (int i = 0; i < units; ++i) {
        uint16_t unit;
        std::memcpy(&unit, m_cursor + 2 * i, sizeof unit);
        if (unit == 0) {
            return i;
        }
    }
    return -1;
}

std::u16string CDataStream::ReadText() {
    std::u16string text;
    ReadText(&text);
    return text;
}

void CDataStream::ReadText(std::u16string* text) {
    text->clear();
    if (!m_ok) {
        return;
    }
    const int units = FindTerminator(2);
    if (units < 0) {
        m_ok = false;
        return;
    }
    text->resize(static_cast<size_t>(units));
    std::memcpy(text->data(), m_cursor, static_cast<size_t>(units) * 2);
    // The cursor moves past the units and their terminator: for "AB" and its zero, units is 2 and
    // the cursor moves 6 bytes.
    m_cursor += (units + 1) * 2;
}

std::string CDataStream::ReadAsciiText() {
    std::string text;
    if (!m_ok) {
        return text;
    }
    const int length = FindTerminator(1);
    if (length < 0) {
        m_ok = false;
        return text;
    }
    text.assign(reinterpret_cast<const char*>(m_cursor), static_cast<size_t>(length));
    // Past the text and its zero byte: "abc" moves the cursor 4 bytes.
    m_cursor += length + 1;
    return text;
}

// A zero count succeeds without touching the target.
bool CDataStream::ReadBytesInto(void* target, int count) {
    if (!m_ok || !Fits(count) || (target == nullptr && count != 0)) {
        return false;
    }
    if (count != 0) {
        std::memcpy(target, m_cursor, static_cast<size_t>(count));
        m_cursor += count;
    }
    return true;
}

bool CDataStream::Skip(int count) {
    if (!m_ok || !Fits(count)) {
        return false;
    }
    m_cursor += count;
    return true;
}

// The window points into this stream's buffer and does not copy it, so it is usable only while
// that buffer is.
CDataStream CDataStream::TakeWindow(int size) {
    if (!m_ok || !Fits(size)) {
        // A failed window has no buffer and a cleared flag, so its own field reads yield nothing.
        CDataStream failed(nullptr, 0);
        failed.m_ok = false;
        return failed;
    }
    CDataStream window(m_cursor, size);
    m_cursor += size;
    return window;
}

void CDataStream::WriteInt32(int32_t value) {
    WriteBytes(&value, sizeof value);
}

void CDataStream::WriteInt64(int64_t value) {
    WriteBytes(&value, sizeof value);
}

void CDataStream::WriteFloat(float value) {
    WriteBytes(&value, sizeof value);
}

void CDataStream::WriteUInt16(uint16_t value) {
    WriteBytes(&value, sizeof value);
}

void CDataStream::WriteUInt8(uint8_t value) {
    WriteBytes(&value, sizeof value);
}

void CDataStream::WriteText(std::u16string_view text) {
    // The size limit keeps (size + 1) * 2 within int before Fits checks the text and its
    // terminator at once. That single check is what makes the two WriteBytes calls all or nothing.
    if (text.size() >= INT_MAX / 2 || !Fits(static_cast<int>(text.size() + 1) * 2)) {
        m_ok = false;
        return;
    }
    const char16_t terminator = 0;
    WriteBytes(text.data(), static_cast<int>(text.size()) * 2);
    WriteBytes(&terminator, 2);
}

void CDataStream::WriteAsciiText(std::string_view text) {
    // The same up-front check, for the bytes and one zero byte.
    if (text.size() >= INT_MAX || !Fits(static_cast<int>(text.size()) + 1)) {
        m_ok = false;
        return;
    }
    WriteBytes(text.data(), static_cast<int>(text.size()));
    WriteUInt8(0);
}
