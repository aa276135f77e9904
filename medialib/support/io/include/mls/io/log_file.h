// CLogFile: the media-library control's optional debug log. The caller
// formats every text (line ends included); the log adds nothing. Texts are
// written in the ANSI code page with each "\n" as "\r\n", as a text-mode
// stream of the control's first platform wrote them. With the enabled flag
// off, or without an open file, writes are skipped silently.
#pragma once

#include <cstdint>

#include "platform/file_handle.h"
#include "platform/win_types.h"

class CLogFile {
public:
    CLogFile();  // enabled, no file
    virtual ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Creates the file anew (an existing one is emptied); closes any open
    // file first. FALSE leaves the log without a file.
    BOOL Open(const char16_t* path);
    void Write(const char16_t* text);
    void Enable(int32_t flag);
    void Close();

private:
    int32_t m_enabled = 1;
    plat::fs::FileHandle m_file = plat::fs::kInvalidFileHandle;
};
