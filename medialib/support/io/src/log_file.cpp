/*
 * Open, Write and Close act on one handle, which the destructor closes. Write converts each text
 * whole and writes it in one call.
 */
#include "mls/io/log_file.h"

#include <string>

#include "platform/codepage.h"

namespace fs = plat::fs;

CLogFile::CLogFile() = default;

CLogFile::~CLogFile() {
    Close();
}

BOOL CLogFile::Open(const char16_t* path) {
    Close();
    if (path == nullptr) {
        return FALSE;
    }
    fs::FileOpenOptions options;
    options.access = fs::FileAccess::ReadWrite;
    options.creation = fs::FileCreation::CreateAlways;
    // Read and write sharing lets others open the log while it is being written.
    options.shareMode = fs::kShareRead | fs::kShareWrite;
    m_file = fs::OpenFileHandle(plat::WStringView(path), options);
    return m_file != fs::kInvalidFileHandle ? TRUE : FALSE;
}

void CLogFile::Write(const char16_t* text) {
    if (m_enabled == 0 || m_file == fs::kInvalidFileHandle || text == nullptr) {
        return;
    }
    const std::string ansi = plat::Utf8ToAnsi(plat::Utf16ToUtf8(text));
    std::string bytes;
    bytes.reserve(ansi.size() + 8);
    // Each "\n" gets a "\r" before it, so a text that already ends in "\r\n" comes out as
    // "\r\r\n".
    for (char c : ansi) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    fs::WriteFileHandle(m_file, bytes.data(), bytes.size());  // failures are not reported
}

void CLogFile::Enable(int32_t flag) {
    m_enabled = flag;
}

// A second call does nothing.
void CLogFile::Close() {
    if (m_file != fs::kInvalidFileHandle) {
        fs::CloseFileHandle(m_file);
        m_file = fs::kInvalidFileHandle;
    }
}
