/*
 * Holds the media readers' reads, the byte writes and the two byte swaps. Each access goes through
 * Fits, which keeps the cursor inside the buffer and clears the ok flag on a miss.
 */
#include "mls/io/data_stream.h"

#include <cstring>

// A negative size keeps the pointer but gives size 0, so every access fails.
CDataStream::CDataStream(void* buffer, int size)
    : m_start(static_cast<uint8_t*>(buffer)),
      m_cursor(m_start),
      m_size(buffer == nullptr || size < 0 ? 0 : size) {}

uint8_t CDataStream::ReadByte() {
    return ReadValue<uint8_t>(0xFF);
}

template <class Value>
Value CDataStream::ReadValue(Value failValue) {
    if (!Fits(sizeof(Value))) {
        return failValue;
    }
    // Copied with memcpy, so the cursor need not be aligned for Value.
    Value value;
    std::memcpy(&value, m_cursor, sizeof(Value));
    m_cursor += sizeof(Value);
    return value;
}

uint16_t CDataStream::ReadWord() {
    return ReadValue<uint16_t>(0xFFFF);
}

uint32_t CDataStream::ReadDword() {
    return ReadValue<uint32_t>(0);
}

const uint8_t* CDataStream::ReadBytes(int count) {
    if (!Fits(count)) {
        return nullptr;
    }
    const uint8_t* bytes = m_cursor;
    m_cursor += count;
    return bytes;
}

void CDataStream::WriteBytes(const void* data, int count) {
    // A zero count succeeds even with null data.
    if (!Fits(count) || (data == nullptr && count != 0)) {
        return;
    }
    if (count != 0) {
        std::memcpy(m_cursor, data, static_cast<size_t>(count));
        m_cursor += count;
    }
}

void CDataStream::WriteByte(uint8_t value) {
    WriteBytes(&value, 1);
}

void CDataStream::WriteWord(uint16_t value) {
    WriteBytes(&value, 2);
}

void CDataStream::WriteDword(uint32_t value) {
    WriteBytes(&value, 4);
}

// The ok flag stays as it was.
void CDataStream::Rewind() {
    m_cursor = m_start;
    if (m_size > 0) {
        *m_start = 0;
    }
}

// 0x11223344 becomes 0x44332211.
uint32_t SwapBytes32(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

// 0xAABB1122 becomes 0xAABB2211.
uint32_t SwapBytes16(uint32_t value) {
    return (value & 0xFFFF0000) | ((value >> 8) & 0xFF) | ((value & 0xFF) << 8);
}
