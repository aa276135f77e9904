// CDataStream: a cursor over a byte buffer it does not own, for packed byte
// layouts (media headers, message-bus payloads). No access ever passes the
// end of the buffer: one that would does nothing, leaves the cursor where it
// was, gives the read's fail value and clears the ok flag, which nothing sets
// again. A caller runs a sequence of accesses and tests the flag once.
//
// Values are read and written in the machine's little-endian order; layouts
// in big-endian order go through SwapBytes32 and SwapBytes16.
//
// Two sets of reads share the class. The media readers' reads (ReadByte ..
// ReadBytes) are tried even after a failure and give their fail values; the
// field reads of message-bus payloads (ReadInt32 .. TakeWindow) first check
// the ok flag, so after any failure they yield 0 or empty and move nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CDataStream {
public:
    // A null buffer or a negative size gives an empty stream.
    CDataStream(void* buffer, int size);

    uint8_t ReadByte();                   // fail value 0xFF
    uint16_t ReadWord();                  // fail value 0xFFFF
    uint32_t ReadDword();                 // fail value 0
    const uint8_t* ReadBytes(int count);  // into the buffer; fail value null

    // A negative count, or more than remains, fails.
    void WriteBytes(const void* data, int count);
    void WriteByte(uint8_t value);
    void WriteWord(uint16_t value);
    void WriteDword(uint32_t value);

    // Payload fields: little-endian numbers (an int64 low 32 bits first, a
    // float as IEEE single precision), texts with their terminator.
    int32_t ReadInt32();
    int64_t ReadInt64();
    float ReadFloat();
    uint16_t ReadUInt16();
    uint8_t ReadUInt8();
    // The UTF-16 units before the first zero unit among the remaining whole
    // units; the cursor moves past that zero. Without one the read fails.
    std::u16string ReadText();
    // The same into `*text`, whose storage is reused: a reader that decodes
    // many records into one keeps its strings' buffers. Empty on failure.
    void ReadText(std::u16string* text);
    // The bytes before the first zero byte, the same way.
    std::string ReadAsciiText();
    // Copies `count` bytes out; false, with nothing copied, when they are
    // not all there.
    bool ReadBytesInto(void* target, int count);
    // Moves past `count` bytes; false when they are not all there.
    bool Skip(int count);
    // The next `size` bytes as a stream of their own; this stream's cursor
    // moves past them at once. When they are not all there, this stream
    // fails and the window is empty and failed.
    CDataStream TakeWindow(int size);
    // Clears the ok flag: a reader that finds a record it cannot take.
    void MarkFailed() { m_ok = false; }

    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteFloat(float value);
    void WriteUInt16(uint16_t value);
    void WriteUInt8(uint8_t value);
    // The units (or bytes) and a terminating zero, all or nothing.
    void WriteText(std::u16string_view text);
    void WriteAsciiText(std::string_view text);

    int GetRemaining() const { return m_size - static_cast<int>(m_cursor - m_start); }
    // Cursor back to the start; a zero is written into the first byte, when
    // there is one.
    void Rewind();
    bool IsOk() const { return m_ok; }

private:
    // Whether `count` bytes remain after the cursor; clears the flag if not.
    // Compared as a count, so no pointer past the end is ever formed.
    bool Fits(int count) {
        if (count < 0 || count > GetRemaining()) {
            m_ok = false;
            return false;
        }
        return true;
    }
    template <class Value>
    Value ReadValue(Value failValue);
    // A payload field: nothing at all once the stream has failed.
    template <class Value>
    Value ReadField();
    // Where the next `unitSize`-byte zero unit lies, in units from the
    // cursor; -1 when none is there.
    int FindTerminator(int unitSize) const;

    bool m_ok = true;
    uint8_t* m_start;
    uint8_t* m_cursor;
    int m_size;
};

// Reverses the four bytes of a value.
uint32_t SwapBytes32(uint32_t value);
// Swaps the two low bytes of a value and keeps its upper 16 bits.
uint32_t SwapBytes16(uint32_t value);
