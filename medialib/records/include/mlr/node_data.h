// The data every row of the media tree carries, and the node types that
// decide how a row is drawn, what a click does and what the play functions
// play.
//
// Ownership: a node's data and its record belong to the tree window. The
// code that inserts a node creates both, the code that removes the node
// deletes both; the record pointer is untyped here because its type follows
// from the node type (see the table below).
#pragma once

#include <cstdint>

// Node types. "Fixed" nodes are made once with the window. The numbers 9,
// 10, 23, 24, 26, 27 and 28 are no node types.
inline constexpr int32_t kNodeMyDownloads = 1;     // fixed, root; no record
inline constexpr int32_t kNodeLocalFiles = 2;      // fixed, root; no record
inline constexpr int32_t kNodeCategory = 3;        // tagLocalMediaGenera
inline constexpr int32_t kNodeSearchLocal = 4;     // fixed, under local files; no record
inline constexpr int32_t kNodeLocalMedia = 5;      // tagLocalMedia, under a category
inline constexpr int32_t kNodePlaylists = 6;       // fixed, root; no record
inline constexpr int32_t kNodePlaylist = 7;        // tagPlaylist
inline constexpr int32_t kNodePlaylistEntry = 8;   // tagLocalMedia, under a playlist
inline constexpr int32_t kNodeDownloading = 11;    // fixed, under my downloads
inline constexpr int32_t kNodeDownloaded = 12;     // fixed, under my downloads
inline constexpr int32_t kNodeDownload = 13;       // tagChannelDownload
inline constexpr int32_t kNodeMusicCharts = 14;    // fixed, root; no record
inline constexpr int32_t kNodePlaceholder = 15;    // "正在更新..." until songs arrive
inline constexpr int32_t kNodeMusicGenre = 16;     // tagMusicGenera
inline constexpr int32_t kNodeSong = 17;           // tagMusicChannel
inline constexpr int32_t kNodeMyUploads = 18;      // root; no record
inline constexpr int32_t kNodeUploadAction = 19;   // the "上传视频" action row
inline constexpr int32_t kNodeUploading = 20;      // group under my uploads
inline constexpr int32_t kNodeUploaded = 21;       // group under my uploads
inline constexpr int32_t kNodeUploadingFile = 22;  // tagUploadingItem
inline constexpr int32_t kNodeUploadedVideo = 25;  // tagSystemProcessItem

// Types a play path may accept (each path says which of them it takes).
constexpr bool IsPlayableNode(int32_t type) {
    return type == kNodeLocalMedia || type == kNodePlaylistEntry || type == kNodeDownload ||
           type == kNodeSong || type == kNodeUploadedVideo;
}

// Group rows, drawn with the group state images.
constexpr bool IsGroupNode(int32_t type) {
    return type == kNodeCategory || type == kNodePlaylist || type == kNodeDownloading ||
           type == kNodeDownloaded || type == kNodeMusicGenre || type == kNodeUploading ||
           type == kNodeUploaded;
}

// User-video rows, drawn without a state icon.
constexpr bool IsUserVideoRow(int32_t type) {
    return type == kNodeUploadAction || type == kNodeUploadingFile || type == kNodeUploadedVideo;
}

// The user-video rows that carry item buttons.
constexpr bool HasItemButtons(int32_t type) {
    return type == kNodeUploadAction || type == kNodeUploadingFile;
}

// Client coordinates of a part of a row as last drawn.
struct tagItemRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// One per tree item. Starts with every field zero and no saved expansion
// state; the creator sets the type and the record. The rectangles are valid
// only after the row was drawn once, and a row out of view keeps its last
// values.
struct tagMediaItemData {
    int32_t type = 0;
    tagItemRect iconRect;  // the state icon; children indent from its right edge
    tagItemRect textRect;  // the name text; the rename edit is placed over it
    void* record = nullptr;
    int32_t playing = 0;         // 1 while this is the current play item
    int32_t savedExpanded = -1;  // before the keyword filter: -1 none, 0 collapsed, 1 expanded
};
