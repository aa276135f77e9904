// Shell links (shortcut files): a link object holding a target path, a
// working folder, a description and arguments, saved to and read from a
// file in the layer's own small versioned format (docs/architecture.md).
// Every step answers an HResult, so a caller can report the first step that
// failed. A link object belongs to one thread at a time.
#pragma once

#include <memory>
#include <string_view>

#include "platform/codepage.h"
#include "platform/error_codes.h"

namespace plat {

// Longest text a link holds, in UTF-16 units.
inline constexpr size_t kMaxShellLinkText = 32767;

class ShellLink {
public:
    // The texts, in UTF-16 (...W) or the ANSI code page (...A). A text longer
    // than kMaxShellLinkText units is refused with E_INVALIDARG.
    HResult SetPathW(WStringView path);
    HResult SetPathA(std::string_view path);
    HResult SetWorkingDirectoryW(WStringView folder);
    HResult SetWorkingDirectoryA(std::string_view folder);
    HResult SetDescriptionW(WStringView description);
    HResult SetDescriptionA(std::string_view description);
    HResult SetArgumentsW(WStringView arguments);
    HResult SetArgumentsA(std::string_view arguments);

    const WString& path() const { return path_; }
    const WString& workingDirectory() const { return workingDirectory_; }
    const WString& description() const { return description_; }
    const WString& arguments() const { return arguments_; }

    // Writes the link to `file` (Windows-form or Linux path), replacing any
    // file there atomically; the folder must exist. With `remember`, `file`
    // becomes the link's current file.
    HResult Save(WStringView file, bool remember);
    // Reads the link file `file` and makes it the current file. A file that
    // is not a link of this format (or of a later one) gives
    // HResultFromWin32(ERROR_BAD_FORMAT) and changes nothing.
    HResult Load(WStringView file);
    const WString& currentFile() const { return currentFile_; }

private:
    WString path_;
    WString workingDirectory_;
    WString description_;
    WString arguments_;
    WString currentFile_;
};

// Makes an empty link object; CO_E_NOTINITIALIZED when the calling thread has
// not started COM (apartment.h), E_POINTER for a null `link`.
HResult CreateShellLink(std::unique_ptr<ShellLink>* link);

}  // namespace plat
