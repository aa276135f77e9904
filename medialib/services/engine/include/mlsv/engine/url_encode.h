// UrlEncode: the percent-encoding of the texts the control puts into its
// web requests (statistics, search links). The text is taken in the ANSI
// code page; the apostrophe stays; bytes of 128 and above and each of
// \ / : * ? " < > % & | and space become "%XX" (upper-case hex); every
// other byte stays. Shared by the engine thread and the tree window.
#pragma once

#include "platform/codepage.h"

void UrlEncode(plat::WString& text);
