// The "-version" answer of the helper programs: a message box with the
// program's version and an OK button.
#pragma once

void ShowVersionBox(const char* text, const char* caption);
