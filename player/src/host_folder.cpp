/*
 * Finds the host program's folder from its module path by scanning the ANSI bytes for the last
 * backslash. The trail byte of each double-byte character is skipped, so it is never taken for a
 * separator. The folder then prefixes relative names, which are converted to UTF-8.
 */
#include "host_folder.h"

#include "platform/codepage.h"
#include "platform/folders.h"

namespace {

// Double-byte code pages of the ANSI setting and their lead bytes.
bool IsLeadByte(unsigned char byte) {
    const std::string& codePage = plat::AnsiCodePage();
    if (codePage == "CP932" || codePage == "SHIFT_JIS") {
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    }
    if (codePage == "CP936" || codePage == "GBK" || codePage == "GB2312" || codePage == "GB18030" ||
        codePage == "CP949" || codePage == "CP950" || codePage == "BIG5") {
        return byte >= 0x81 && byte <= 0xFE;
    }
    // Single-byte code pages have no lead bytes, so every backslash byte counts.
    return false;
}

}  // namespace

std::string HostFolderOf(std::string_view path) {
    size_t folderEnd = std::string_view::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        // A lead byte in the last position has no trail byte and is read on its own.
        if (IsLeadByte(byte) && i + 1 < path.size()) {
            ++i;  // the trail byte belongs to this character
        } else if (byte == '\\') {
            folderEnd = i + 1;
        }
    }
    // Given "C:\App\host.exe" this yields "C:\App\"; given "host.exe" it returns the whole input.
    return std::string(folderEnd == std::string_view::npos ? path : path.substr(0, folderEnd));
}

std::string HostFolder() {
    return HostFolderOf(plat::GetModuleFileNameA());
}

std::string HostFileUtf8(std::string_view relativeAnsi) {
    return plat::AnsiToUtf8(HostFolder() + std::string(relativeAnsi));
}
