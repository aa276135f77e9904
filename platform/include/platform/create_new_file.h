// Exclusive creation of an empty file: it succeeds only when nothing (no
// file, folder or link, not even a dangling one) exists at the path, so the
// caller knows the file is its own and may delete it afterwards.
#pragma once

#include <system_error>

#include "platform/codepage.h"

namespace plat::fs {

// Creates an empty file at a Windows-form or Linux path; false (with
// `ec`) when anything exists there already or the folder is missing.
bool CreateNewFile(WStringView path, std::error_code* ec = nullptr);

}  // namespace plat::fs
