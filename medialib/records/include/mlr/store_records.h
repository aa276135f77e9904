// The media store's records: one local media file, one engine download, one
// playlist, and the block that hands a playlist entry to the tree window.
// The store, the tree window, the engine message thread and the local media
// finder all create or read them.
//
// Each record is created with new and handed to the tree window (by a call
// or a posted message); from then on the window owns it and deletes it with
// its node. Texts are UTF-16; a file path or download address is the
// record's key, compared without regard to case.
#pragma once

#include <cstdint>
#include <map>

#include "platform/codepage.h"
#include "platform/critical_section.h"

// A tree item of the tree-list control, as an opaque handle.
using MediaTreeItem = void*;

// One local media file ("LM" in the local media file, "PLF" in a playlist
// file).
struct tagLocalMedia {
    plat::WString genera;      // category; empty in entries read from a playlist
    plat::WString name;        // display name
    plat::WString namePinYin;  // pinyin key of the name, for the keyword search
    plat::WString path;        // full path: the key
    plat::WString spare;       // always empty
    plat::WString author;
    plat::WString album;
    plat::WString title;
    plat::WString duration;  // "%d:%02d" or "%d:%02d:%02d"
    plat::WString extName;   // extension with its dot, lower-case (".rmvb")
    int64_t fileSize = 0;
    int32_t seconds = 0;      // -1 when the tags give no duration
    void* icon = nullptr;     // small file-type icon, set by the tree window
    plat::WString thumbPath;  // data folder + "\Thumbs\" + name + ".bmp"
};

// Bits of tagChannelDownload::state: exactly one of stopped, downloading and
// playing is set; the finished bit is independent of them.
inline constexpr int32_t kDownloadStopped = 0x01;
inline constexpr int32_t kDownloadRunning = 0x02;
inline constexpr int32_t kDownloadPlaying = 0x04;
inline constexpr int32_t kDownloadFinished = 0x10;

// One download of the engine ("Ch" in the downloads file).
struct tagChannelDownload {
    plat::WString address;  // the engine address: the key
    plat::WString name;
    plat::WString namePinYin;
    plat::WString engineText1;  // from the engine's block; kept in memory only
    plat::WString engineText2;
    plat::WString saveFileName;
    plat::WString saveDir;
    plat::WString bitrate;  // Kbps, as text
    plat::WString duration;
    plat::WString fullPath;  // saveDir + "\" + saveFileName, doubled backslashes collapsed
    float percent = 0;       // 0 to 100
    int32_t state = kDownloadStopped;
    float speed = 0;          // Kbps
    int64_t fileSize = 0;     // 0 until the engine reports it
    int32_t noDiskCheck = 1;  // 0: compare free space with the size at every size report
};

// Bit of tagPlaylist::flags while the list is being deleted.
inline constexpr int32_t kPlaylistDeleting = 0x20;

// One playlist: one file in the store's playlist folder.
struct tagPlaylist {
    plat::WString name;  // the file name without ".xml"
    // 1 once the load of its entries was asked for; tested and set under lock
    // (the window's first click and the store's enumeration both ask).
    int32_t entriesRequested = 0;
    // Both maps are guarded by lock.
    std::map<plat::WString, tagLocalMedia*> entries;  // lower-cased path to entry
    std::map<tagLocalMedia*, MediaTreeItem> entryNodes;
    plat::CriticalSection lock;
    int32_t flags = 0;
};

// Entry codes of a playlist entry handed to the tree window: 0 read from the
// store; 2 to 6 from the playlist adder.
inline constexpr int32_t kEntryFromStore = 0;

// The block posted with WM_MTL_ADD_PLAYLIST_ENTRY; its handler deletes it
// (the entry goes to the tree).
struct tagPlaylistEntryBlock {
    tagLocalMedia* record = nullptr;
    MediaTreeItem item = nullptr;  // the playlist's node
    int32_t code = kEntryFromStore;
};
