// The store's file layout: the declaration every file starts with, the
// skeletons of the five kinds of file, and the walk of a parent's elements
// of one name.
#pragma once

#include <atomic>
#include <cstdint>

#include "mlr/store_records.h"
#include "mls/xml/xml_doc.h"
#include "platform/codepage.h"

namespace mlc_detail {

inline constexpr char16_t kDeclaration[] = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
inline constexpr char16_t kDefaultPlaylist[] = u"默认播放列表";
inline constexpr char16_t kMixedCategory[] = u"综合杂集";

// Loads an existing file that loads into `doc` and leaves it alone;
// otherwise writes the skeleton Root / `second` in its place, keeping a file
// that does not load as "<path>.bad" (one copy, the latest), and loads that.
// False when even the skeleton does not load.
bool LoadEnsured(CXmlDoc& doc, const plat::WString& path, const char16_t* second);

// Enters Root and then `second` of a loaded document; with `addSecond` a
// missing `second` is added. False when a level is missing.
bool EnterLevel(CXmlDoc& doc, const char16_t* second, bool addSecond);

// Loads `path` and enters its levels as EnterLevel does; false when the
// file does not load.
bool OpenLevel(CXmlDoc& doc, const plat::WString& path, const char16_t* second, bool addSecond);

// How a key meets an element's text: download addresses and playlist
// entries ignoring case; local media paths as spelled, since two files may
// differ in case only.
enum class KeyMatch { IgnoringCase, Exact };

// Positions on the first element `name` of the entered parent whose text
// equals `key`; false, positioned after the last one, when none does.
bool FindKeyed(CXmlDoc& doc, const char16_t* name, const plat::WString& key,
               KeyMatch match = KeyMatch::IgnoringCase);

// Moves a load state from not loaded to started; false when the load ran
// or runs already.
bool StartLoad(std::atomic<int32_t>& state);

// The two elements that hold a local media file: "LM" of the local media
// file, with its category, and "PLF" of a playlist file, without.
enum class MediaElement { LocalMedia, PlaylistEntry };

// Sets the stored items of `media` on the current element, in file order
// (Name, NamePinYin, ExtName, Genera for LM, Duration, FileSize).
void WriteMedia(CXmlDoc& doc, const tagLocalMedia& media, MediaElement element);
// Fills `media` from the current element: `path` is its text; the category
// of an LM follows CategoryName, a PLF leaves it empty.
void ReadMedia(const CXmlDoc& doc, plat::WString path, MediaElement element, tagLocalMedia& media);

// True when the two keys are equal ignoring case.
bool KeysEqual(const plat::WString& a, const plat::WString& b);

// The decimal text a number is stored as.
plat::WString Decimal(int64_t value);

// True when something exists at `path` (an empty path names nothing).
bool PathExists(const plat::WString& path);

// Reading the stored texts: a decimal 64-bit number (0 when empty or not a
// number); a percent as a plain decimal whatever the locale ("nan", "inf"
// and texts that are no number read as 0); the state, which keeps only the
// finished bit (0x11 finished, else 0x01 stopped); the category, trimmed,
// with an empty one named "综合杂集"; the full path "dir\name" with every
// doubled backslash made single.
int64_t ReadInt64(const plat::WString& text);
float ReadPercent(const plat::WString& text);
int32_t StoredState(int64_t state);
plat::WString CategoryName(const plat::WString& text);
plat::WString FullPath(const plat::WString& dir, const plat::WString& name);

}  // namespace mlc_detail
