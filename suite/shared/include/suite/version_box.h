// The "-version" answer of the helper programs: a message box with the
// program's version and an OK button; the program then goes on with its work.
#pragma once

#include <string>
#include <vector>

void ShowVersionBox(const char* text, const char* caption);

// True when one of the arguments is "-version", compared ignoring case.
bool AsksForVersion(const std::vector<std::string>& arguments);
