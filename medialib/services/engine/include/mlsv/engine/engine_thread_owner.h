// What the engine message thread needs of the media tree window that owns
// it: the window its records are posted to, the store's loads, the posting
// of a new download, the statistics request and the two slots of the
// engine's own thread ids.
//
// Every call comes from the engine message thread; the window implements
// each one safe for that (tests use a fake).
#pragma once

#include <atomic>
#include <cstdint>

#include "mlr/store_records.h"
#include "platform/codepage.h"
#include "platform/ui/types.h"

class IEngineThreadOwner {
public:
    virtual ~IEngineThreadOwner() = default;

    // The window every record is posted to.
    virtual plat::ui::Hwnd GetTreeWindow() = 0;

    // The store's loads (each reads its file at most once per window life).
    virtual void LoadLocalMedia() = 0;
    virtual void LoadDownloads() = 0;
    virtual void LoadPlaylists(plat::ui::WParam wParam, plat::ui::LParam lParam) = 0;
    virtual void LoadPlaylist(const plat::WString& name, MediaTreeItem item) = 0;

    // Posts WM_MTL_ADD_DOWNLOAD with the record (the window owns it from
    // then on, also when the post fails) and the add flags.
    virtual void PostAddDownload(tagChannelDownload* record, intptr_t flags) = 0;
    // Sends a play-statistics request for `path` to the statistics host.
    virtual void PostStatistics(const plat::WString& path) = 0;

    // The engine thread-id slot 0 or 1 (both 0 until the engine reports).
    virtual std::atomic<uint32_t>& EngineThreadIdSlot(int index) = 0;
};
