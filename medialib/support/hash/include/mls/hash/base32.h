// Base32 text with the alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", most
// significant bits first, without "=" fill characters.
#pragma once

#include <cstdint>

// Writes one character per 5 bits (the last one filled up with zero bits) and
// a terminating zero; returns `output`, which must hold
// Base32EncodedLength(length) characters. 20 bytes give 32 characters.
char* Base32Encode(const uint8_t* data, uint32_t length, char* output);
// Characters Base32Encode writes for `length` bytes, terminator included.
uint32_t Base32EncodedLength(uint32_t length);

// Decodes `length` characters of `text` into `output`, which must hold
// Base32DecodedLength(length) bytes; all of them are zeroed first. Letters of
// either case are taken, every other character ('0', '1', '8', '9', '=',
// blanks ...) is skipped wherever it stands. Bits that do not fill a whole
// byte at the end are kept in one last byte, high bits first.
void Base32Decode(const char* text, uint32_t length, uint8_t* output);
// Bytes Base32Decode may write for `length` characters: (length * 5) / 8,
// plus one when the bits do not fill whole bytes.
uint32_t Base32DecodedLength(uint32_t length);
