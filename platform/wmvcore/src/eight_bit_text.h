// 8-bit tag text (ID3v1 fields, ID3v2 frames of encoding 0): the files come
// from systems that wrote it in their ANSI code page, not in Latin-1.
#pragma once

#include <string_view>

#include "platform/codepage.h"

namespace wmvcore {

// Decodes 8-bit tag text, up to its first zero byte:
// - valid UTF-8 holding a character of three or more bytes is UTF-8 (taggers
//   that write UTF-8 here do so for CJK text, and such bytes almost never
//   also form GB2312 text);
// - else text that decodes exactly in the ANSI code page is taken so;
// - else valid UTF-8 is UTF-8;
// - else the ANSI code page, each byte that does not decode shown as U+FFFD.
plat::WString DecodeEightBitTagText(std::string_view bytes);

// Makes TagLib decode its 8-bit ID3 text with DecodeEightBitTagText. Once
// per process; later calls do nothing.
void UseAnsiForEightBitTags();

}  // namespace wmvcore
