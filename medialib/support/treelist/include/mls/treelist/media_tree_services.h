// IMediaTreeServices: what the window kit's header, bars and drop rules ask
// of the media-library control and its media tree list. The media tree
// list implements it (forwarding the control's two services to its
// control); tests and the demo use a fake. The kit holds the pointer it is
// given and never owns it; every call is made on the tree window's thread.
#pragma once

#include <cstdint>

#include "platform/codepage.h"
#include "platform/framework/fw_ole_drag.h"

class CTreeListCtrl;
struct tagTreeListItem;

// The play-mode flags of IMediaTreeServices::GetPlayMode.
inline constexpr uint32_t kPlayModeSingle = 0x01;
inline constexpr uint32_t kPlayModeSingleLoop = 0x02;
inline constexpr uint32_t kPlayModeInOrder = 0x04;
inline constexpr uint32_t kPlayModeRandom = 0x08;
inline constexpr uint32_t kPlayModeLoop = 0x10;

class IMediaTreeServices {
public:
    virtual ~IMediaTreeServices() = default;

    // The tree list window these services belong to (the media tree list
    // itself); the kit walks, expands and selects its items.
    virtual CTreeListCtrl* GetTreeList() = 0;

    // ---- The control's.
    // Lays the tree list, the info bar and the tool bar out again in the
    // control's client area (the info bar takes 20 pixels only while it
    // shows a text) and repaints; nothing while one of them has no window.
    virtual void RecalcLayout() = 0;
    // Fires the control's event OnClick (event 2: text, text, long).
    virtual void OnClick(const char16_t* text1, const char16_t* text2, int32_t value) = 0;

    // ---- The media tree list's.
    // Stops a running local-media disk scan; nothing when none runs.
    virtual void StopLocalSearch() = 0;
    // The playlist the tool bar's commands act on, or null.
    virtual tagTreeListItem* GetActivePlaylist() = 0;
    // The first selected item when it is a playlist entry, else null.
    virtual tagTreeListItem* GetSelectedPlaylistEntry() = 0;
    // Carries out a tool bar command (0x30001-0x30007, 0x30027-0x3002B,
    // 0x30040, 0x30041) on the target; an unknown command, 0 included, does
    // nothing.
    virtual void OnPlaylistCommand(uint32_t command, tagTreeListItem* target) = 0;
    // Moves a playlist entry to another playlist (expanding it).
    virtual void MoveToPlaylist(tagTreeListItem* entry, tagTreeListItem* playlist) = 0;
    // Moves a local media file to another category, in the tree and the store.
    virtual void MoveToCategory(tagTreeListItem* media, tagTreeListItem* category) = 0;
    // The text the list offers to search for on the web; the header's
    // search button shows only while it is not empty.
    virtual plat::WString GetSearchKeyword() const = 0;
    // The parent of all playlists, or null.
    virtual tagTreeListItem* GetPlaylistsNode() const = 0;
    // m_PlayMode: the kPlayMode* flags.
    virtual uint32_t GetPlayMode() const = 0;

    // ---- The drop rules (drag_drop.h; the defaults are the kit's, in
    // tree_drop_rules.cpp). `point` is in the list's client coordinates.
    // DROPEFFECT_MOVE for a local media file over a category or another
    // file, and for a playlist entry over a playlist or another entry;
    // DROPEFFECT_NONE for anything else, a foreign drag or a deleted item.
    virtual plat::fw::DROPEFFECT OnDragOverItem(plat::fw::COleDataObject* data,
                                                plat::fw::DWORD keyState, plat::fw::CPoint point);
    // TRUE when the drop was taken: a file dropped on another category is
    // moved there, an entry dropped on another playlist too; a drop on the
    // item's own category or playlist is taken and changes nothing. A drop
    // on an item of the source's own type changes nothing and is FALSE.
    virtual plat::fw::BOOL OnDropItem(plat::fw::COleDataObject* data, plat::fw::DROPEFFECT effect,
                                      plat::fw::CPoint point);
};
