// The numbers the media library's windows and threads talk with, written
// once: the tree window's private messages, the thread messages that ask
// the engine message thread for the store's loads, and the codes of the
// data-copy messages exchanged with the host's player window and the
// vendor list window.
//
// Posted messages that carry a new record hand it to the receiver, whose
// handler deletes it; the comments say where a pointer is not owned.
#pragma once

#include <cstdint>

// Private messages of the media tree window (wParam, lParam).
inline constexpr uint32_t WM_MTL_ADD_LOCALMEDIA =
    0x1400;  // new tagLocalMedia, 1 read from the store
inline constexpr uint32_t WM_MTL_ADD_PLAYLIST =
    0x1401;  // sent: new tagMediaItemData of a list, add code
inline constexpr uint32_t WM_MTL_RENAME_PLAYLIST = 0x1402;     // tree item, new heap name
inline constexpr uint32_t WM_MTL_ADD_PLAYLIST_ENTRY = 0x1403;  // new tagPlaylistEntryBlock, 0
inline constexpr uint32_t WM_MTL_RENAME_CATEGORY = 0x1404;     // tree item, new heap name
inline constexpr uint32_t WM_MTL_BT_PROGRESS = 0x2404;         // 56-byte engine block, freed unread
inline constexpr uint32_t WM_MTL_ADD_DOWNLOAD = 0x2405;        // new tagChannelDownload, add flags
inline constexpr uint32_t WM_MTL_DOWNLOAD_PROGRESS = 0x2406;   // new tagDownloadProgress
inline constexpr uint32_t WM_MTL_DOWNLOAD_FINISHED = 0x2407;  // the download's node data, not owned
inline constexpr uint32_t WM_MTL_DOWNLOAD_SIZE = 0x2408;      // new tagDownloadSizeInfo
inline constexpr uint32_t WM_MTL_DISK_FULL = 0x2409;          // record and node data, not owned
inline constexpr uint32_t WM_MTL_SCAN_FINISHED = 0x5401;      // 0, 0: the disk scan thread ended
inline constexpr uint32_t WM_MTL_MUSIC_GENRES = 0x6400;       // new vector of tagMusicGenera*
inline constexpr uint32_t WM_MTL_MUSIC_SONGS = 0x6401;   // new vector of songs, new 64-bit genre id
inline constexpr uint32_t WM_MTL_UPLOAD_ADD = 0x7400;    // new tagUploadDialogInfo
inline constexpr uint32_t WM_MTL_UPLOAD_STATE = 0x7401;  // new tagUploadState
inline constexpr uint32_t WM_MTL_UPLOAD_PROGRESS = 0x7402;  // new tagUploadProgress
inline constexpr uint32_t WM_MTL_UPLOAD_LIST = 0x7403;      // new tagUploadFileList
inline constexpr uint32_t WM_MTL_CLIPCORE_LOADED = 0x740D;  // 0, 0: the user-video client is loaded

// Bits of WM_MTL_ADD_DOWNLOAD's lParam.
inline constexpr intptr_t kDownloadFromStore = 0x1;
inline constexpr intptr_t kDownloadPlayNow = 0x2;
inline constexpr intptr_t kDownloadTellListWindow = 0x4;

// The rename edit's two messages to the tree window (wParam: the rename cookie).
inline constexpr uint32_t WM_MTL_RENAME_COMMIT = 0x3401;
inline constexpr uint32_t WM_MTL_RENAME_CANCEL = 0x3402;

// To the info bar from any thread: a new heap text (an empty one hides the bar).
inline constexpr uint32_t WM_LIST_INFO_TEXT = 0x5400;

// Thread messages to the engine message thread. The store runs each of the
// first three loads at most once per window life.
inline constexpr uint32_t TM_LOAD_LOCALMEDIA = 1077;  // 0, 0
inline constexpr uint32_t TM_LOAD_DOWNLOADS = 1078;   // 0, 0
inline constexpr uint32_t TM_LOAD_PLAYLISTS = 1079;   // expand flag, all-entries flag
inline constexpr uint32_t TM_LOAD_PLAYLIST = 1080;    // new heap name, the list's tree item

// Data-copy codes (the message's dwData). The control sends synchronously,
// with its tree window as wParam.
inline constexpr uint32_t WM_LIST_PLAY_URL =
    2225;  // to the player: ANSI address, at most 259 bytes
inline constexpr uint32_t WM_LIST_PLAY_URL_DONE = 2226;  // to the player, right after every 2225
inline constexpr uint32_t WM_LIST_PLAY_STOP = 2227;      // to the player
inline constexpr uint32_t WM_LIST_NEED_LOGIN = 2245;  // to the player, one zero byte, 500 ms limit
inline constexpr uint32_t WM_LIST_ENGINE_ID = 2924;   // engine thread id as decimal ANSI digits
inline constexpr uint32_t WM_LIST_TASK_ADDED = 2925;  // to the vendor list window
inline constexpr uint32_t WM_LIST_PLAY_NEXT = 2241;   // from the host
inline constexpr uint32_t WM_LIST_LOGIN = 2243;       // from the host: UTF-16 "uid=..&level=.."
inline constexpr uint32_t WM_LIST_LAYOUT_COLUMNS = 2244;  // from the host
inline constexpr uint32_t WM_LIST_RESET_CURRENT = 2248;   // from the host

// Longest address sent with WM_LIST_PLAY_URL, in ANSI bytes without its zero.
inline constexpr int32_t kPlayUrlMaxBytes = 259;
// How long WM_LIST_NEED_LOGIN waits for a hung player window.
inline constexpr uint32_t kNeedLoginTimeoutMs = 500;
