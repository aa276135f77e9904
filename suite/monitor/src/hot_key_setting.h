// The hot key of the monitor: the "HotKey" setting of "path.ini" names two
// modifiers; the key itself is always F3.
#pragma once

#include <cstdint>

#include "common/text_string.h"

struct HotKeyModifiers {
    CTextString first = "shift";
    CTextString second = "alt";
};

// The modifiers a setting value names. The default value "ctrl+alt+R" (exact)
// keeps Shift and Alt; any other value, with its blanks removed, is split at
// "+": the first part is the first modifier, the second part the second (a
// missing part is an empty name); the key part has no effect.
HotKeyModifiers ParseHotKeySetting(const CTextString& value);

// The setting as "path.ini" holds it (the default when the file or the entry
// is missing). `settingsPath` is UTF-8.
HotKeyModifiers ReadHotKeySetting(const CTextString& settingsPath);

// The modifier flag (MOD_*) of a name: "ctrl", "alt", "shift", "win" exactly,
// in lower case; 0 for any other name.
uint32_t ModifierFlag(const CTextString& name);
