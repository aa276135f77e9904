// Writing the settings files the media library reads, in the temporary root
// of the test process.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/paths.h"

namespace mls_test {

// The vendor's per-user folder, where bare INI names are read.
inline plat::WString VendorFolder() {
    return plat::GetAppDataFolderW() + u"\\zorbiant";
}

// Writes `bytes` to the Windows-form `path`, making its folder.
inline void WriteFile(const plat::WString& path, const std::string& bytes) {
    const plat::WString folder = path.substr(0, path.rfind(u'\\'));
    ASSERT_TRUE(plat::fs::CreateDirectories(folder));
    const auto native = plat::ToNativePathW(path);
    ASSERT_TRUE(native);
    std::ofstream(*native, std::ios::binary) << bytes;
}

// UTF-16LE bytes with their byte-order mark.
inline std::string Utf16File(const std::string& utf8) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : plat::Utf8ToUtf16(utf8)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace mls_test
