/*
 * Keeps four UTF-16 texts for a shell link: path, working directory, description and arguments.
 * The W setters take text as given, the A setters first convert from ANSI, and each text is capped
 * at kMaxShellLinkText units. Save encodes the four texts with link::EncodeLink and writes the
 * file atomically; Load reads and decodes a file and replaces all four only when decoding
 * succeeds. Both record the file name in currentFile_ on success, Save only when asked to.
 * CreateShellLink hands out a new link only once COM is initialized.
 */
#include "platform/com/shell_link.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/com/apartment.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "shell_link_format.h"

namespace plat {
namespace {

// Text longer than the cap leaves the field unchanged and gives E_INVALIDARG, so a failed setter
// never truncates.
HResult Assign(WString& field, WStringView text) {
    if (text.size() > kMaxShellLinkText) {
        return E_INVALIDARG;
    }
    field.assign(text);
    return S_OK;
}

// Maps an errno value to a Win32 code through Win32ErrorFromErrno, passing otherwise along as its
// fallback, and wraps the result as an HResult.
HResult FileError(int error, LStatus otherwise) {
    return HResultFromWin32(Win32ErrorFromErrno(error, otherwise));
}

}  // namespace

HResult ShellLink::SetPathW(WStringView path) {
    return Assign(path_, path);
}
HResult ShellLink::SetPathA(std::string_view path) {
    return Assign(path_, AnsiToUtf16(path));
}
HResult ShellLink::SetWorkingDirectoryW(WStringView folder) {
    return Assign(workingDirectory_, folder);
}
HResult ShellLink::SetWorkingDirectoryA(std::string_view folder) {
    return Assign(workingDirectory_, AnsiToUtf16(folder));
}
HResult ShellLink::SetDescriptionW(WStringView description) {
    return Assign(description_, description);
}
HResult ShellLink::SetDescriptionA(std::string_view description) {
    return Assign(description_, AnsiToUtf16(description));
}
HResult ShellLink::SetArgumentsW(WStringView arguments) {
    return Assign(arguments_, arguments);
}
HResult ShellLink::SetArgumentsA(std::string_view arguments) {
    return Assign(arguments_, AnsiToUtf16(arguments));
}

// A name that cannot be turned into a native path fails before anything is written; with remember
// false the link's current file stays as it was.
HResult ShellLink::Save(WStringView file, bool remember) {
    const std::optional<std::string> native = ToNativePathW(file);
    if (file.empty() || !native) {
        return E_INVALIDARG;
    }
    const std::string bytes =
        link::EncodeLink({path_, workingDirectory_, description_, arguments_});
    std::error_code ec;
    // The file is written whole with mode 0644; a failure reports the error code's value, with
    // ERROR_CANTWRITE as the fallback.
    if (!fs::WriteNativeFileAtomic(*native, bytes, 0644, &ec)) {
        return FileError(ec.value(), ERROR_CANTWRITE);
    }
    if (remember) {
        currentFile_.assign(file);
    }
    return S_OK;
}

HResult ShellLink::Load(WStringView file) {
    const std::optional<std::string> native = ToNativePathW(file);
    if (file.empty() || !native) {
        return E_INVALIDARG;
    }
    std::error_code error;
    const std::optional<std::string> bytes =
        fs::ReadNativeFile(*native, &error, {.maxBytes = link::kMaxLinkFileBytes});
    // Only generic (errno) errors other than file_too_large are reported as file errors. A file
    // over kMaxLinkFileBytes, or an error of another category, falls through and is reported as
    // ERROR_BAD_FORMAT.
    if (!bytes && error.category() == std::generic_category() &&
        error != std::errc::file_too_large) {
        return FileError(error.value(), ERROR_FILE_NOT_FOUND);
    }
    link::LinkTexts texts;
    // Decoding goes into a local LinkTexts, so a bad file leaves every field of the link as it
    // was.
    if (!bytes || !link::DecodeLink(*bytes, &texts)) {
        return HResultFromWin32(ERROR_BAD_FORMAT);
    }
    path_ = std::move(texts.path);
    workingDirectory_ = std::move(texts.workingDirectory);
    description_ = std::move(texts.description);
    arguments_ = std::move(texts.arguments);
    currentFile_.assign(file);
    return S_OK;
}

HResult CreateShellLink(std::unique_ptr<ShellLink>* link) {
    if (link == nullptr) {
        return E_POINTER;
    }
    // The out pointer is left untouched when COM is not initialized.
    if (!com::IsComInitialized()) {
        return CO_E_NOTINITIALIZED;
    }
    *link = std::make_unique<ShellLink>();
    return S_OK;
}

}  // namespace plat
