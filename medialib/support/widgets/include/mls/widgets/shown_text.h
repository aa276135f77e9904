// The part of a one-line text that a box of a given width can show: what a
// row or a tip measures and draws, so a text of millions of characters
// costs no more than one that fills the box.
#pragma once

#include "platform/framework/fw_string.h"

// `text` cut after the characters that surely overflow `widthPx` pixels:
// every character is at least a pixel wide, and a character takes at most
// two UTF-16 units. Surrogate pairs stay whole; a text that is cut still
// overflows the box, so an end ellipsis shows.
plat::fw::CString TextShownIn(const plat::fw::CString& text, int widthPx);
