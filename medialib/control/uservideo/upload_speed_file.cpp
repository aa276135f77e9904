/*
 * Stores a per-user upload speed setting as a small XML file and reads it back. SetUserVideoFolder
 * records the folder under a mutex, and GetUploadSpeedModeFile joins that folder with a user id to
 * make the file path. Save and load both get their path from it, so nothing is written or read
 * before the folder is set or for an id that fails the name check. Saving replaces any existing
 * file with one element that holds the mode, plus the limit only in mode 3. Loading accepts mode
 * 1, mode 2, or mode 3 with an in-range limit, and otherwise falls back to mode 1.
 */
#include "mlc/uservideo/upload_speed_file.h"

#include <mutex>

#include "mls/xml/xml_doc.h"
#include "platform/files.h"

namespace {

constexpr char16_t kSpeedDeclaration[] = u"<?xml version='1.0' encoding='utf-8' ?>\r\n";
constexpr char16_t kSpeedElement[] = u"uploadspeedmode";

// Function-local statics are built on first use, so the lock and the folder exist even when they
// are reached before other static initialisation has run.
std::mutex& FolderLock() {
    static std::mutex lock;
    return lock;
}

std::u16string& Folder() {
    static std::u16string folder;
    return folder;
}

// A user id names a file inside the folder only: no separators, no drive
// colon, no parent step.
bool IsSafeFileId(const std::u16string& id) {
    return id.find_first_of(u"\\/:") == std::u16string::npos &&
           id.find(u"..") == std::u16string::npos;
}

// std::to_string of an int yields only ASCII digits and a minus sign, so widening each char to
// char16_t is exact: -25 becomes u"-25".
std::u16string Decimal(int32_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

// Skips leading whitespace (space and \t through \r), takes an optional sign, then reads digits up
// to the first non-digit. It saturates instead of overflowing. Examples: u"  42kb" gives 42,
// u"-99999999999" gives INT32_MIN, and u"abc" or an empty view gives 0.
int32_t LeadingDecimal(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Before each step value is at most INT32_MAX, so value * 10 + 9 still fits in int64_t and
        // the check catches the first digit past the range.
        if (value > INT32_MAX) {
            return negative ? INT32_MIN : INT32_MAX;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

void SetUserVideoFolder(const std::u16string& folder) {
    std::lock_guard<std::mutex> lock(FolderLock());
    Folder() = folder;
}

// Builds folder + "\UploadSpeedMode" + id + ".xml", or returns an empty string when the id is
// empty, the folder is unset or the id is rejected. Callers treat an empty path as "no file". The
// folder is copied under the lock, and the lock is released before the string is built.
std::u16string GetUploadSpeedModeFile(const std::u16string& userId) {
    std::u16string folder;
    {
        std::lock_guard<std::mutex> lock(FolderLock());
        folder = Folder();
    }
    if (userId.empty() || folder.empty() || !IsSafeFileId(userId)) {
        return {};
    }
    return folder + u"\\UploadSpeedMode" + userId + u".xml";
}

void SaveUploadSpeedMode(const tagUploadSpeedSetting& setting, const std::u16string& userId) {
    const std::u16string path = GetUploadSpeedModeFile(userId);
    if (userId.empty() || path.empty()) {
        return;
    }
    // The old file is removed first, so the saved file holds only what is written below.
    if (plat::fs::Stat(path)) {
        plat::fs::DeleteFile(path);
    }
    CXmlDoc doc(kSpeedDeclaration);
    doc.AddElement(kSpeedElement);
    doc.SetAttributeAt(doc.GetCurrentElement(), u"mode", Decimal(setting.mode).c_str());
    // The limit is written only in mode 3, the only mode in which LoadUploadSpeedMode reads it
    // back.
    if (setting.mode == 3) {
        doc.SetAttributeAt(doc.GetCurrentElement(), u"maxspeedlimit",
                           Decimal(setting.speed).c_str());
    }
    doc.Save(path.c_str());  // a failed save is not reported
}

// Writes into setting only in part. A valid mode 1 or 2 leaves setting.speed as it was, and any
// failure sets mode 1 and also leaves speed alone. Example: mode="3" with a limit outside
// kUploadSpeedMin..kUploadSpeedMax ends as mode 1.
void LoadUploadSpeedMode(const std::u16string& userId, tagUploadSpeedSetting& setting) {
    bool taken = false;
    const std::u16string path = GetUploadSpeedModeFile(userId);
    try {
        CXmlDoc doc;
        if (!path.empty() && doc.Load(path.c_str()) && doc.IsWellFormed() &&
            doc.FindElement(kSpeedElement)) {
            const int32_t mode = LeadingDecimal(doc.GetAttribute(u"mode"));
            if (mode == 1 || mode == 2) {
                setting.mode = mode;
                taken = true;
            } else if (mode == 3) {
                const int32_t speed = LeadingDecimal(doc.GetAttribute(u"maxspeedlimit"));
                if (speed >= kUploadSpeedMin && speed <= kUploadSpeedMax) {
                    setting.mode = 3;
                    setting.speed = speed;
                    taken = true;
                }
            }
        }
    } catch (const std::exception&) {
        taken = false;  // an unreadable file counts as none
    }
    if (!taken) {
        setting.mode = 1;
    }
}

// The speed counts only when the chosen mode is 3. {2, 50} against {2, 80} is unchanged, while {3,
// 50} against {3, 80} is changed.
bool UploadSpeedChanged(const tagUploadSpeedSetting& current, const tagUploadSpeedSetting& chosen) {
    return chosen.mode != current.mode || (chosen.mode == 3 && chosen.speed != current.speed);
}
