// Where the media library keeps its per-user files: the vendor's folder
// under the user's application data, and the rule that sends a bare INI
// file name there.
#pragma once

#include <cstddef>

#include "platform/codepage.h"

namespace mls_detail {

// Appended to the application-data folder.
inline constexpr char16_t kVendorFolder[] = u"\\zorbiant";

// Characters, terminator included, of the folder and of a placed path.
inline constexpr size_t kFolderCapacity = 260;
inline constexpr size_t kPathCapacity = 520;

// The vendor's per-user folder, empty while the lookup fails.
plat::WString UserDataFolder();

// The file the INI readers open for `fileName`: a name without a backslash
// lies in the vendor's folder on Windows Vista and later; any other name,
// or any name on an older version, is used as given. Null stays null; a
// placed path that does not fit in kPathCapacity gives null, which reads as
// a missing file and is never written.
const char16_t* ProfileFileName(const char16_t* fileName, plat::WString& storage);

}  // namespace mls_detail
