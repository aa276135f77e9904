// The dialog library's process-wide string table and skin folder: the font
// face of every text line (number 70047) comes from a language string file,
// and every skin image is loaded from under the resource folder.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace osd {

inline constexpr int32_t kFontFaceStringId = 70047;

class CDialogStrings {
public:
    static CDialogStrings& GetInstance();

    // 0 when the file was read; -1 when it cannot be opened or parsed, or when
    // its first element is not a `strings` element with children.
    int Load(std::string_view path);
    // The text of number 70047, empty when there is none.
    std::string GetFontFace() const;
    std::string GetString(int32_t id) const;

    // Stores the folder (UTF-8), ending it with a backslash.
    void SetResourceFolder(std::string_view folder);
    // The folder that was set, else "media\" beside the calling program (UTF-8).
    std::string GetResourceFolder() const;
    // Resource folder followed by a relative name such as
    // "autoupdate\messagebox\ground.png".
    std::string ResourcePath(std::string_view relativeName) const;

    // Forgets everything (tests build several tables in one process).
    void ResetForTesting();

private:
    mutable std::mutex mutex_;
    std::map<int32_t, std::string> texts_;
    std::string resourceFolder_;
};

}  // namespace osd
