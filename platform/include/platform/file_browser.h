// The shell's file browser opened on a file's folder with the file selected.
#pragma once

#include "platform/codepage.h"
#include "platform/process.h"

namespace plat {

// Opens the browser with `path` selected ("/select, <path>" in the ANSI
// code page, one argument of the browser's command line).
void ShowFileInBrowser(WStringView path, ShowCommand show = ShowCommand::ShowNormal);

}  // namespace plat
