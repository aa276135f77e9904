// CreateFolderTree: makes sure every folder of a path exists, through the
// platform's file API (Windows-form paths through the drive table, or Linux
// paths; "\" and "/" both separate folders).
//
// The part before the first separator is taken as the drive and never
// created: for "C:\a\b" that is "C:", and for a relative path "a\b" it is
// the first folder "a", which must exist already. A path that begins with
// two separators skips the empty part between them.
#pragma once

#include "platform/codepage.h"

// True when every folder exists at the end; false at the first folder that
// cannot be created (the folders made before it stay).
bool CreateFolderTree(plat::WStringView path);
