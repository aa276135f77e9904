// Small helpers the end-to-end cases share.
#pragma once

#include <filesystem>
#include <string>

namespace e2e {

// The whole file as bytes; empty when it cannot be read.
std::string ReadBinary(const std::filesystem::path& file);

bool Contains(const std::string& text, const std::string& part);

// The application folder as the updater names it: Windows form, "/" separators.
std::string WindowsForm(const std::filesystem::path& native);

}  // namespace e2e
