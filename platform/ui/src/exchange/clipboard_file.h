// The clipboard file: format entries written by one process, read by others.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ui::detail {

struct ClipboardEntry {
    uint32_t format = 0;  // a standard number, or 0 with a name
    std::string name;     // registered formats: their name
    std::vector<unsigned char> bytes;
};

// Largest file the clipboard reads or writes.
inline constexpr size_t kMaxClipboardBytes = size_t{64} << 20;

std::string EncodeClipboard(const std::vector<ClipboardEntry>& entries);
// nullopt for a damaged or oversized file.
std::optional<std::vector<ClipboardEntry>> DecodeClipboard(std::string_view bytes);

}  // namespace plat::ui::detail
