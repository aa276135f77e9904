// Opening an address in the user's browser: Internet Explorer's registered
// path when asked for and present, else the ".htm" handler's command, else
// the shell's "open" on the address.
#pragma once

#include <string>

#include "platform/error_codes.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/win_types.h"

// Reads the default value of `root`\`subKey` (at most 259 characters) into
// `out` (260 characters, zero-filled first). Returns the error when the key
// cannot be opened, else 0, also when the value could not be read (`out`
// then stays empty).
plat::LStatus ReadRegDefaultValue(plat::HKey root, const std::u16string& subKey, char16_t* out);

// Starts a browser on `address`; TRUE when a program was started or the
// shell accepted the address. The address travels as one quoted argument;
// an empty registry value counts as missing.
BOOL OpenUrlInBrowser(const std::u16string& address, plat::ShowCommand show,
                      bool preferInternetExplorer);

// The ".htm" handler's command line cut before its "%1" placeholder: where
// "\"%1\"" first occurs, else where "%1" does, else whole.
std::u16string CutBeforePlaceholder(const std::u16string& command);
