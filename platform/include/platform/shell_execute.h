// The shell's "open": a program, a document through the program registered
// for its extension, or an address through the program registered for its
// scheme, as the original platform's shell follows the registry's classes
// root:
//   - an address ("scheme:...", the scheme at least two characters, so a
//     drive letter is no scheme): the command of "<scheme>\shell\open\command";
//   - a program (".exe", ".com", ".bat", or no extension): started with the
//     parameters; a bare name is looked up under the machine's
//     "SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\<name>" first,
//     then found as a program start finds it;
//   - any other existing file: "<.ext>" names a program id whose
//     "<id>\shell\open\command" opens it.
// In a command, %1 (or "%1") becomes the file or address and %* the
// parameters; a command without %1 gets the file or address appended. The
// value put in is always one argument: escaped inside quotation marks,
// quoted where it needs it outside them. Programs are started directly,
// never through a command interpreter.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/process.h"

namespace plat {

// Results at or below 32 are failures.
inline constexpr uint32_t SE_ERR_FNF = 2;
inline constexpr uint32_t SE_ERR_PNF = 3;
inline constexpr uint32_t SE_ERR_ACCESSDENIED = 5;
inline constexpr uint32_t SE_ERR_NOASSOC = 31;
inline constexpr uint32_t kShellExecuteSucceeded = 42;

// `verb` "open" or empty (others: SE_ERR_NOASSOC); texts in the ANSI code
// page; `directory` is the working folder (empty: the current one).
uint32_t ShellExecuteA(std::string_view verb, std::string_view file, std::string_view parameters,
                       std::string_view directory, ShowCommand show);

}  // namespace plat
