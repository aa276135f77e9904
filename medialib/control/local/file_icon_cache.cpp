/*
 * Fills and holds the per-extension icon cache. GetFileIcon keys a path by its lower-cased
 * extension. On a miss it tries the shell, a short-lived empty file, the class's DefaultIcon
 * registry entry and the host's music icon, in that order, and caches only an icon it found.
 * PlatformSource sends these requests to the shell, icon extraction and the host module, and
 * ClassesRootText reads the registry for ClassDefaultIcon. Every cached icon is destroyed through
 * the same source when the cache ends.
 */
#include "file_icon_cache.h"

#include "category_rules.h"
#include "platform/create_new_file.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/text_case.h"
#include "platform/ui/gdi/icons.h"

namespace mlc_local {

namespace ui = plat::ui;

namespace {

class PlatformSource : public IFileIconSource {
public:
    void* ShellIcon(const plat::WString& path) override {
        ui::SHFILEINFOW info;
        // SHGFI_USEFILEATTRIBUTES lets the shell answer from the name's type without the file
        // existing; a zero return means no icon.
        if (ui::SHGetFileInfoW(
                path.c_str(), 0, &info, sizeof info,
                ui::SHGFI_ICON | ui::SHGFI_SMALLICON | ui::SHGFI_USEFILEATTRIBUTES) == 0) {
            return nullptr;
        }
        return info.hIcon;
    }
    void* IconAt(const plat::WString& file, int index) override {
        ui::HICON icon = nullptr;
        // Only one small icon is asked for, with the large-icon slot left null; if nothing is
        // extracted the result is null.
        if (ui::ExtractIconExW(file.c_str(), index, nullptr, &icon, 1) == 0) {
            return nullptr;
        }
        return icon;
    }
    void* HostIcon(uint32_t id) override { return ui::LoadIconFromModule(nullptr, id, 16, 16); }
    void DestroyIcon(void* icon) override { ui::DestroyIcon(static_cast<ui::HICON>(icon)); }
};

// The default value of a key of the classes root, empty when none.
plat::WString ClassesRootText(const plat::WString& key) {
    plat::HKey k{};
    if (plat::RegOpenKeyExW(plat::HKEY_CLASSES_ROOT, key, plat::KEY_READ, &k) !=
        plat::ERROR_SUCCESS) {
        return {};
    }
    char16_t buffer[261] = {};
    uint32_t type = 0;
    // One character is held back from the byte count so the zero-filled buffer still ends in a
    // terminator when a value fills it.
    uint32_t bytes = sizeof buffer - sizeof(char16_t);
    plat::WString text;
    if (plat::RegQueryValueExW(k, u"", &type, buffer, &bytes) == plat::ERROR_SUCCESS &&
        (type == plat::REG_SZ || type == plat::REG_EXPAND_SZ)) {
        text.assign(buffer);
    }
    plat::RegCloseKey(k);
    return text;
}

}  // namespace

IFileIconSource& PlatformIconSource() {
    static PlatformSource source;
    return source;
}

CFileIconCache::CFileIconCache(plat::WString tempFolder, IFileIconSource& source)
    : m_TempFolder(std::move(tempFolder)), m_Source(source) {}

CFileIconCache::~CFileIconCache() {
    // The cache owns each stored icon and destroys it through m_Source, so the referenced source
    // must outlive the cache.
    for (const auto& [key, icon] : m_IconMap) {
        m_Source.DestroyIcon(icon);
    }
}

plat::WString CFileIconCache::IconKey(const plat::WString& path) {
    const size_t dot = path.rfind(u'.');
    // For example, "C:\A\Song.MP3" gives ".mp3"; a path without a dot becomes its own key,
    // lower-cased.
    plat::WString key = dot == plat::WString::npos ? path : path.substr(dot);
    plat::MakeLowerCase(key);
    return key;
}

bool CFileIconCache::IsPlainExtension(const plat::WString& key) {
    // Sizes 2 to 17 cover the dot plus 1 to 16 characters.
    if (key.size() < 2 || key.size() > 17 || key.front() != u'.') {
        return false;
    }
    for (size_t i = 1; i < key.size(); ++i) {
        const char16_t c = key[i];
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) {
            return false;
        }
    }
    return true;
}

void* CFileIconCache::TemporaryFileIcon(const plat::WString& key) {
    // Formats come from the network too: only a plain extension becomes a
    // file name, and only a file made here is deleted again.
    if (!IsPlainExtension(key) || m_TempFolder.empty()) {
        return nullptr;
    }
    // The file is named "1" plus the extension inside the temporary folder, for example
    // "<temp>\1.mkv".
    const plat::WString file = m_TempFolder + u"\\1" + key;
    const bool made = plat::fs::CreateNewFile(file);
    // CreateNewFile tells whether this call made the file. A file that was already there is still
    // asked about, but only one made here is deleted.
    void* icon = made || PathExists(file) ? m_Source.ShellIcon(file) : nullptr;
    if (made) {
        plat::fs::DeleteFile(plat::WStringView(file));
    }
    return icon;
}

void* CFileIconCache::ClassDefaultIcon(const plat::WString& key) {
    const plat::WString className = ClassesRootText(key);
    if (className.empty()) {
        return nullptr;
    }
    const plat::WString location = ClassesRootText(className + u"\\DefaultIcon");
    if (location.empty()) {
        return nullptr;
    }
    const size_t comma = location.find(u',');
    // The value is read as "file,index". Without a comma the index is 0 and the whole value is the
    // file; atoi gives 0 for text it cannot read.
    int index = 0;
    if (comma != plat::WString::npos) {
        index = std::atoi(plat::Utf16ToUtf8(location.substr(comma + 1)).c_str());
    }
    return m_Source.IconAt(location.substr(0, comma), index);
}

void* CFileIconCache::GetFileIcon(const plat::WString& path) {
    const plat::WString key = IconKey(path);
    // The lock is held through the whole miss path, so two threads asking for one extension fill
    // it only once.
    CCritSectionLock lock(&m_IconLock);
    if (const auto it = m_IconMap.find(key); it != m_IconMap.end()) {
        return it->second;
    }
    // An existing path goes to the shell directly; a bare format such as ".mp3" goes through a
    // temporary file.
    void* icon = PathExists(path) ? m_Source.ShellIcon(path) : TemporaryFileIcon(key);
    if (icon == nullptr) {
        icon = ClassDefaultIcon(key);
    }
    if (icon == nullptr && (key == u".mp3" || key == u".wma")) {
        icon = m_Source.HostIcon(kHostMusicIconId);
    }
    // Null results are not stored, so a later request tries every source again.
    if (icon != nullptr) {
        m_IconMap.emplace(key, icon);
    }
    return icon;
}

}  // namespace mlc_local
