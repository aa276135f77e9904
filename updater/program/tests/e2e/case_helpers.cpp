/*
 * Reads whole files as bytes, tests substrings, and turns a native path into the drive-prefixed
 * form the updater uses.
 */
#include "case_helpers.h"

#include <fstream>
#include <sstream>

namespace e2e {

std::string ReadBinary(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Adds drive Z: in front of the native path, so /tmp/app becomes Z:/tmp/app.
std::string WindowsForm(const std::filesystem::path& native) {
    return "Z:" + native.string();
}

}  // namespace e2e
