// The path service as the action plan and the actions use it.
#pragma once

#include <vector>

#include "common/text_string.h"

// The text with "${app}", "${cache}", ... replaced.
CTextString ExpandPathMacros(const CTextString& text);
// The folders the macros stand for (UTF-8): application, cache, Windows,
// system and, when configured, user-data folder. Descriptor paths must stay
// inside them.
std::vector<CTextString> MacroRoots();
