// CDataStream: a cursor over a byte buffer it does not own, for packed byte
// layouts (media headers, message-bus payloads). No access ever passes the
// end of the buffer: one that would does nothing, leaves the cursor where it
// was, gives the read's fail value and clears the ok flag, which nothing sets
// again. A caller runs a sequence of accesses and tests the flag once.
//
// Values are read and written in the machine's little-endian order; layouts
// in big-endian order go through SwapBytes32 and SwapBytes16.
#pragma once

#include <cstdint>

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

    int GetRemaining() const;
    // Cursor back to the start; a zero is written into the first byte, when
    // there is one.
    void Rewind();
    bool IsOk() const { return m_ok; }

private:
    // Whether `count` bytes remain after the cursor; clears the flag if not.
    bool Fits(int count);
    template <class Value>
    Value ReadValue(Value failValue);

    bool m_ok = true;
    uint8_t* m_start;
    uint8_t* m_cursor;
    int m_size;
};

// Reverses the four bytes of a value.
uint32_t SwapBytes32(uint32_t value);
// Swaps the two low bytes of a value and keeps its upper 16 bits.
uint32_t SwapBytes16(uint32_t value);
