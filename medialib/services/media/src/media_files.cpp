/*
 * Decides which files count as media and builds a local media record for one of them.
 * IsSupportedMediaFile checks the extension first, then the file's size on disk, and reports
 * whether the file is music. The one-argument CreateLocalMediaItem stats the file and passes its
 * attributes to the namespaced overload. That overload reads the tags through CGetMediaInfo and
 * fills a new record, which the caller then owns. ToLowerPath and MayNameOneFile are small helpers
 * shared with the rest of the finder.
 */
#include "mlsv/media/media_files.h"

#include <array>

#include "media_files_internal.h"
#include "mlsv/media/media_info.h"
#include "platform/files.h"
#include "platform/text_case.h"
#include "tag_text.h"

namespace {

using mlsv::media::FileNameOf;
using plat::WString;

// The text after the last "." (the whole path when there is none).
WString AfterLastDot(const WString& path) {
    // With no dot the whole path comes back, so "c:\music\readme" yields the full path and matches
    // no extension.
    const size_t dot = path.rfind(u'.');
    return dot == WString::npos ? path : path.substr(dot + 1);
}

// Compared whole and lower-cased, so "MP3" matches but "mp3x" does not; the array size pins the
// count at 17.
constexpr std::array<std::u16string_view, 17> kMediaExtensions = {
    u"pmv", u"asf", u"wma", u"wmv", u"rm",  u"rmvb", u"ra",  u"mpga", u"mpeg",
    u"mpg", u"avi", u"mov", u"mp3", u"mkv", u"flv",  u"mod", u"qt"};

}  // namespace

void ToLowerPath(plat::WString& path) {
    plat::MakeLowerCase(path);
}

bool MayNameOneFile(const plat::WString& a, const plat::WString& b) {
    const auto first = plat::fs::Stat(plat::WStringView(a));
    const auto second = plat::fs::Stat(plat::WStringView(b));
    // When either path cannot be stat'ed the answer is true, so a failure counts as "may be one
    // file". Otherwise both must share device and inode.
    return !first || !second || (first->device == second->device && first->inode == second->inode);
}

namespace mlsv::media {

bool HasMediaExtension(const plat::WString& path) {
    WString ext = AfterLastDot(path);
    ToLowerPath(ext);
    for (std::u16string_view candidate : kMediaExtensions) {
        if (ext == candidate) {
            return true;
        }
    }
    return false;
}

tagLocalMedia* CreateLocalMediaItem(const plat::WString& path, const plat::fs::FileInfo& info,
                                    const plat::WString& dataFolder) {
    auto* record = new tagLocalMedia;
    // The tags are read before any field is set; an unreadable file leaves the texts empty and
    // seconds at -1.
    const CGetMediaInfo tags(path);
    record->fileSize = static_cast<int64_t>(info.size);
    record->path = path;
    // The extension with its dot, of the file name only.
    const WString name = FileNameOf(path);
    const size_t dot = name.rfind(u'.');
    // Taken from the file name alone, so a dot in a folder name is ignored: "a.mp3" gives ".mp3",
    // and "readme" gives an empty extension.
    record->extName = dot == WString::npos ? WString() : name.substr(dot);
    ToLowerPath(record->extName);
    record->name = name;
    record->author = tags.m_strAuthor;
    record->title = tags.m_strTitle;
    record->album = tags.m_strAlbum;
    record->duration = tags.m_strDuration;
    record->seconds = tags.m_nSeconds;
    // Built from the full file name with its extension, e.g. dataFolder + "\Thumbs\a.mp3.bmp".
    record->thumbPath = dataFolder + u"\\Thumbs\\" + record->name + u".bmp";
    return record;
}

}  // namespace mlsv::media

BOOL IsSupportedMediaFile(const plat::WString& path, int32_t* musicFlag) {
    // The extension decides first: it needs no look at the disk, and most
    // files of a walk are refused by it.
    if (!mlsv::media::HasMediaExtension(path)) {
        return FALSE;
    }
    const auto info = plat::fs::Stat(plat::WStringView(path));
    // A file that cannot be stat'ed, or one smaller than kMinMediaFileSize, is refused even when
    // its extension matches.
    if (!info || info->size < kMinMediaFileSize) {
        return FALSE;
    }
    WString ext = AfterLastDot(path);
    ToLowerPath(ext);
    // The flag is 1 for wma, ra and mp3; IsMusicFile accepts only wma and mp3.
    if (musicFlag != nullptr) {
        *musicFlag = ext == u"wma" || ext == u"ra" || ext == u"mp3" ? 1 : 0;
    }
    return TRUE;
}

BOOL IsMusicFile(const plat::WString& path) {
    WString ext = AfterLastDot(path);
    ToLowerPath(ext);
    return ext == u"wma" || ext == u"mp3" ? TRUE : FALSE;
}

// Returns null when the file cannot be stat'ed; otherwise the caller owns the new record.
tagLocalMedia* CreateLocalMediaItem(const plat::WString& path, const plat::WString& dataFolder) {
    const auto info = plat::fs::Stat(plat::WStringView(path));
    return info ? mlsv::media::CreateLocalMediaItem(path, *info, dataFolder) : nullptr;
}
