// Writing settings into INI files, with the meaning of the original
// platform's private-profile writer. The reading side and the file rules are
// in profile.h and ini_document.h.
//
// A file name without any folder is the Windows folder's (C:\Windows); other
// names are paths as the file API takes them. The file is read, changed and
// written again whole (atomically) in its own encoding; every line the call
// does not change stays as it was. A missing file is made (ANSI, CR LF); a
// missing folder is not.
#pragma once

namespace plat {

// Sets `key` in `section` to `value` (ANSI code page): the first entry of
// the key is replaced, else a line is added at the end of the section, else
// the section is added at the end of the file. `value` nullptr deletes the
// key's entries; `key` nullptr deletes the whole section. False when the
// section name is missing or the file cannot be written. Writes from
// several threads of the process are taken one at a time, so none loses
// another's change.
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);
// The same with UTF-16 texts; a new file's text is still in the ANSI code
// page, a UTF-16 file stays UTF-16. False, with the file left as it was, when
// the file is in the ANSI code page and a text has a character it lacks: a
// path written there with "?" in place of that character would name nothing.
bool WritePrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* value,
                                const char16_t* fileName);

}  // namespace plat
