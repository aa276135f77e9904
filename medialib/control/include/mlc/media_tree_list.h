// CMediaTreeList: the one big window of the media-library control, a tree
// list with two columns whose rows are the user's downloads, local media,
// playlists, music charts and uploads.
//
// The core (this header's first part) owns the window's life, the fixed
// nodes, the timers, the dispatch of mouse, keys and dropped files to the
// branch that owns each node type, the drawing of the rows, the play path
// and the owner interfaces the services call. Each branch (local media,
// playlists, music charts, downloads, user videos) declares its own
// members in its marked block below and keeps its sources in its own
// folder (medialib/control/<branch>/).
//
// Threads: only the window's thread changes the tree. Other threads post
// records with the private WM_MTL_* messages (the handler owns and frees
// each record) and touch only the lookup maps, each under its own lock.
// A branch never holds its map lock while it sends to the window's thread
// or waits for it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "mlc/downloads/download_branch.h"
#include "mlc/media_library_store.h"
#include "mlc/music_chart_branch.h"
#include "mlc/playlist_branch.h"
#include "mlc/tree_branch_window.h"
#include "mlr/node_data.h"
#include "mlr/store_records.h"
#include "mlr/tree_messages.h"
#include "mls/io/log_file.h"
#include "mls/io/post_task.h"
#include "mls/threads/crit_section.h"
#include "mls/treelist/drag_drop.h"
#include "mls/treelist/flat_header_ctrl.h"
#include "mls/treelist/media_tree_services.h"
#include "mls/treelist/rename_edit.h"
#include "mls/treelist/tree_list_ctrl.h"
#include "mls/widgets/list_tip.h"
#include "mls/widgets/ugc_error_tip.h"
#include "mlsv/engine/bt_message_thread.h"
#include "mlsv/engine/engine_thread_owner.h"
#include "mlsv/media/disk_media_finder.h"
#include "mlsv/media/media_finder_owner.h"
#include "mlsv/music/music_download.h"
#include "mlsv/music/music_download_owner.h"
#include "mlsv/uservideo/upload_complete_list.h"
#include "mlsv/uservideo/upload_list_owner.h"
#include "platform/framework/fw_menu.h"
#include "platform/ui/gdi/icons.h"

class CReelboxCtrl;
class CMediaTreeList;

// The local media branch's state, kept out of this header.
class CLocalMediaBranch;
struct LocalMediaBranchDeleter {
    void operator()(CLocalMediaBranch* branch) const;
};
CLocalMediaBranch* NewLocalMediaBranch(CMediaTreeList* list);

namespace mlc {

// Fixed texts of the tree.
inline constexpr char16_t kTextRoot[] = u"Root";
inline constexpr char16_t kTextMyDownloads[] = u"我的下载";
inline constexpr char16_t kTextDownloading[] = u"正在下载";
inline constexpr char16_t kTextDownloaded[] = u"已下载";
inline constexpr char16_t kTextLocalFiles[] = u"本地文件";
inline constexpr char16_t kTextSearchLocal[] = u"搜索本地媒体文件";
inline constexpr char16_t kTextStopSearch[] = u"停止搜索媒体文件";
inline constexpr char16_t kTextPlaylists[] = u"播放列表";
inline constexpr char16_t kTextMusicCharts[] = u"音乐榜单";
inline constexpr char16_t kTextUpdating[] = u"正在更新...";
inline constexpr char16_t kColumnMedia[] = u"媒体";
inline constexpr char16_t kColumnState[] = u"状态";

// Timers of the window.
inline constexpr UINT kTimerHoverTip = 3;
inline constexpr UINT kTimerHideTips = 4;
inline constexpr UINT kTimerUploadProgress = 1000;
inline constexpr UINT kTimerUploadVerify = 1002;
inline constexpr UINT kHoverTipDelayMs = 500;

// Geometry.
inline constexpr int kRowHeight = 20;
inline constexpr int kStatusColumnWidth = 48;
inline constexpr int kNameColumnMargin = 49;
inline constexpr int kRenameEditId = 104;
inline constexpr int kRenameMaxChars = 16;

// Skin images and icons the core draws.
inline constexpr UINT kIconEmptySearch = 262;
inline constexpr UINT kIconUpdating = 263;
inline constexpr UINT kImagePlaying = 222;

// Ini keys of the window (section "Common" of "Reelbox.ini").
inline constexpr char16_t kIniFile[] = u"Reelbox.ini";
inline constexpr char16_t kSectionCommon[] = u"Common";
inline constexpr int32_t kDefaultPlayMode = 20;

// Playlist-menu command ids that name a playlist by the item's text.
inline constexpr UINT kFirstPlaylistCommand = 0x40000;
inline constexpr UINT kLastPlaylistCommand = 0x4FFFF;

// The skin image of a row's state icon: downloads by their state bits
// (0 for none), groups, the local search row and every other row by
// expansion and hot state.
UINT StateImageOf(int32_t type, BOOL expanded, BOOL hot, int32_t downloadState);
// A download's percent as the status column shows it: truncated, 0 to 100
// (a value that is not a number shows 0).
int DownloadPercentText(float percent);

}  // namespace mlc

// The last played node: kept for the next "play next" after the current
// item was cleared.
struct tagLastPlayItem {
    tagMediaItemData* pItemData = nullptr;
    HTREELISTITEM hLastPlayItem = nullptr;
};

class CMediaTreeList : public CTreeListCtrl,
                       public IMediaTreeServices,
                       public IMediaStoreOwner,
                       public IEngineThreadOwner,
                       public IMediaFinderOwner,
                       public IMusicDownloadOwner,
                       public IUploadListOwner {
public:
    CMediaTreeList();
    ~CMediaTreeList() override;

    // ================================================================
    // Core: life, nodes, input, timers, drawing, playback.
    // ================================================================

    // The control that owns the window (set before creation).
    void SetControl(CReelboxCtrl* control) { m_pControl = control; }
    CReelboxCtrl* GetControl() const { return m_pControl; }
    void SetPlayerWnd(HWND player) { m_hPlayerWnd = player; }
    HWND GetPlayerWnd() const { return m_hPlayerWnd; }
    CMediaLibraryStore* GetStore() const;

    // ---- Nodes.
    BOOL CreateRootNodes();
    // The root ("C:\") of the fixed drive with the most free bytes for the
    // caller; empty when none answers.
    static plat::WString GetDownloadRootDrive();
    // A new node with new data of `type` carrying `record`; null (and the
    // data freed, the record not) when the insert fails.
    HTREELISTITEM InsertNode(const plat::WString& text, int32_t type, void* record,
                             HTREELISTITEM parent, HTREELISTITEM after = nullptr,
                             BOOL append = TRUE, BOOL refresh = FALSE);
    tagMediaItemData* GetNodeData(HTREELISTITEM item);
    // The node's type; 0 for an item without data or no live item.
    int32_t GetNodeType(HTREELISTITEM item);
    // Frees a node's data (not its record): clears the current play item
    // and the last played node when they name it. Every branch frees its
    // nodes' data through here.
    void FreeItemData(tagMediaItemData* data);
    // Deletes the item and its children from the tree (their data is
    // freed by the caller first).
    void RemoveNode(HTREELISTITEM item, BOOL refresh = TRUE);

    // Fixed nodes.
    HTREELISTITEM m_hRootItem = nullptr;
    HTREELISTITEM m_hMyDownloadsItem = nullptr;
    HTREELISTITEM m_hDownloadingItem = nullptr;
    HTREELISTITEM m_hDownloadedItem = nullptr;
    HTREELISTITEM m_hLocalFilesItem = nullptr;
    HTREELISTITEM m_hSearchLocalItem = nullptr;
    HTREELISTITEM m_hPlaylistsItem = nullptr;
    HTREELISTITEM m_hMusicChartsItem = nullptr;
    HTREELISTITEM m_hMusicPlaceholderItem = nullptr;

    // ---- The engine message thread.
    // Tells the vendor list window the engine message thread's id once
    // per window life (WM_LIST_ENGINE_ID); a later call retries.
    void SendEngineIdToList();
    uint32_t GetEngineThreadIdValue() const;
    // Posts a TM_LOAD_* request to the engine message thread.
    void PostLoad(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // ---- Search.
    plat::WString m_Keyword;
    plat::WString m_KeywordPinYin;
    // The web search address for the current keyword (host from the
    // settings, path "/search?key=...&acp=936&from=list").
    plat::WString BuildSearchUrl() const;
    void OpenWebSearch();

    // ---- Playback.
    plat::WString GetPlayUrl(const tagMediaItemData* data);
    void PlayUrl(const plat::WString& url);
    void StopPlay();
    void SetCurrentPlayItem(tagMediaItemData* data, HTREELISTITEM item);
    tagMediaItemData* GetCurrentPlayItem() const { return m_pCurrentPlayItem; }
    void SetPlayMode(int32_t mode);
    void OnPlayNext();
    void PlaySong(HTREELISTITEM song);
    // Fire-and-forget statistics of a local play.
    void ReportLocalPlay(const plat::WString& path, int32_t playType);
    // Writes a text to the control's debug log (nothing without one).
    void WriteLog(const plat::WString& text);
    void SetLog(CLogFile* log) { m_pLog = log; }
    // The statistics and web search hosts: settings "StatisticsHost" and
    // "SearchHost" of section "Hosts" in "Reelbox.ini", with the vendor's
    // hosts as defaults.
    static plat::WString StatisticsHost();
    static plat::WString SearchHost();
    // The bytes of WM_LIST_PLAY_URL for an address: at most 259 bytes in
    // the ANSI code page, never ending inside a double-byte character,
    // followed by the terminating zero.
    static std::string PlayUrlBytes(const plat::WString& url);
    // Sends a data-copy message to `target` (nothing for a null window).
    void SendCopyData(HWND target, uint32_t code, const void* data, uint32_t size);

    int32_t m_PlayMode = mlc::kDefaultPlayMode;
    tagLastPlayItem m_LastPlayItem;

    // ---- Keyword timer's search and the host's add step (control).
    BOOL PreTranslateMessage(plat::fw::MSG* msg) override;

    // ---- Login state (set by WM_LIST_LOGIN through OnLogin).
    plat::WString m_UserId;
    int32_t m_UserLevel = 0;

    // ---- Drawing (the tree list's hooks).
    void DrawBackground(CDC* dc, RECT rcList) override;
    void DrawItem(tagTreeListDrawItem* drawItem) override;
    // A row name's size in `font`, measured once per font and text rather
    // than at every paint (the cache starts over when it grows large).
    CSize MeasureName(CDC* dc, CFont* font, const CString& text);
    // By font, then by text (looked up without copying the text).
    std::map<const CFont*, std::map<plat::WString, CSize, std::less<>>> m_NameExtents;
    void OnHotItemChanged() override;
    // The header's column rectangle `index` in the tree's client area.
    CRect GetColumnRect(int index);
    // Sets a header column's width (the header item only).
    void SetColumnWidth(int index, int width);
    CRect m_rcSearchLink;

    // ---- Hover tips.
    void HideTips();
    void TrackHoverItem(CPoint point);
    void ShowHoverTip();

    // ---- IMediaTreeServices: the core's part.
    CTreeListCtrl* GetTreeList() override { return this; }
    void RecalcLayout() override;
    void OnClick(const char16_t* text1, const char16_t* text2, int32_t value) override;
    plat::WString GetSearchKeyword() const override { return m_Keyword; }
    tagTreeListItem* GetPlaylistsNode() const override { return m_hPlaylistsItem; }
    uint32_t GetPlayMode() const override { return static_cast<uint32_t>(m_PlayMode); }

    // ---- IEngineThreadOwner: the core's part.
    plat::ui::Hwnd GetTreeWindow() override;
    void LoadLocalMedia() override;
    void LoadDownloads() override;
    void LoadPlaylists(plat::ui::WParam wParam, plat::ui::LParam lParam) override;
    void LoadPlaylist(const plat::WString& name, MediaTreeItem item) override;
    void PostStatistics(const plat::WString& path) override;
    std::atomic<uint32_t>& EngineThreadIdSlot(int index) override;

    // ---- IMediaFinderOwner: the core's part.
    int32_t GetLocalMediaLoadState() override;
    int32_t GetPlaylistsLoadState() override;
    uint32_t GetEngineThreadId() override { return GetEngineThreadIdValue(); }
    void PostInfoBarText(const plat::WString& text) override;
    void PostScanFinished() override;
    plat::WString GetDataFolder() override;

    // The lookup maps (path, category, playlist, download and icon maps)
    // and their locks belong to the branches that fill them; each keeps
    // them in its block below.

    // Services the window owns.
    CPostTask m_PostTask;
    std::unique_ptr<CBtMessageThread> m_pBtThread;
    std::atomic<uint32_t> m_EngineThreadIds[2] = {};
    BOOL m_bEngineIdSent = FALSE;
    CMusicDownload m_MusicDownload;
    HTREELISTITEM m_PendingExpandItem = nullptr;
    std::atomic<bool> m_bGenreListDownloading{false};
    std::atomic<int32_t> m_nGenreListRefreshTime{7200};
    CUploadCompleteList m_UploadCompleteList;

    // Kit windows.
    CReNameEdit m_RenameEdit;
    HTREELISTITEM m_RenameItem = nullptr;
    int m_nRenameCookie = 0;
    CDragDrop m_DragDrop;
    CListTip* m_pListTip = nullptr;
    HTREELISTITEM m_hTipItem = nullptr;
    CWndUGCErrorInfoTip m_ErrorTip;
    CFlatHeaderCtrl m_HeaderCtrl;
    CFont m_HeaderFont;
    HFONT m_hTipFont = nullptr;
    plat::ui::HICON m_hEmptyIcon = nullptr;
    plat::ui::HICON m_hUpdatingIcon = nullptr;

    // Rename: starts the edit over the item's text rectangle, filled with
    // its name. Categories and playlists share it.
    void BeginRenameGenera(HTREELISTITEM item);

    // ================================================================
    // Branch blocks. Each branch declares its members in its own block
    // only; the core calls the ones already listed.
    // ================================================================

    // --- local media (tree_local) ---
    // The add step for files: queues the path to the finder (play when
    // asked); the host's SetAddMedia and dropped files use it.
    void AddMediaFile(const plat::WString& path, BOOL play);
    // The keyword filter over the tree (m_Keyword, m_KeywordPinYin).
    void Search();
    void PlayLocalMedia(HTREELISTITEM item);
    void BuildLocalMediaMenu(plat::fw::CMenu& menu, HTREELISTITEM item);
    void OnLocalMediaCommand(UINT command, HTREELISTITEM item);
    void StopLocalSearch() override;
    void MoveToCategory(tagTreeListItem* media, tagTreeListItem* category) override;
    plat::ui::HICON GetFileIcon(const plat::WString& path);
    // Destruction: the categories with their media records and data, and
    // the cached icons.
    void FreeLocalMediaNodes();
    LRESULT OnAddLocalMedia(WPARAM wParam, LPARAM lParam);
    LRESULT OnRenameGenera(WPARAM wParam, LPARAM lParam);
    LRESULT OnScanFinished(WPARAM wParam, LPARAM lParam);
    // IMediaStoreOwner / IMediaFinderOwner
    void AddLocalMedia(tagLocalMedia* media, int32_t fromStore) override;
    bool IsKnownMediaPath(const plat::WString& path) override;
    void VisitCategories(const std::function<bool(const plat::WString& name)>& visit) override;
    void WithMediaDirs(const std::function<void(CMediaFolderList& dirs)>& use) override;
    void LoadMediaDirs() override;
    void SaveMediaDirs() override;
    // The summary dialog of "本地文件" or a category.
    void ShowGeneraProperty(HTREELISTITEM item);
    // Shows a file in the shell's file browser ("/select, <path>").
    void LocateFile(const plat::WString& path);
    void DeleteAllGenera();
    // The playlist map's keys (lower-cased names) in its order.
    std::vector<plat::WString> PlaylistKeys();
    // The branch: records, categories, the path and category maps with
    // their locks, file icons and the folders scanned for added files
    // (medialib/control/local/local_branch.h).
    std::unique_ptr<CLocalMediaBranch, LocalMediaBranchDeleter> m_pLocalBranch{
        NewLocalMediaBranch(this)};
    CCritSection m_MediaDirsLock;
    CMediaFolderList m_MediaDirs;
    // --- end local media ---

    // --- playlists ---
    // The window as the playlist and chart branches see it, and the
    // playlists branch, which owns the playlist map, its lock and every
    // playlist and entry node's data and record.
    CTreeBranchWindow m_BranchWindow{this};
    CPlaylistBranch m_Playlists{&m_BranchWindow};
    void PlayPlaylistEntry(HTREELISTITEM item);
    // The configured default playlist (drawn in bold).
    BOOL IsDefaultPlaylist(HTREELISTITEM item);
    void BuildPlaylistMenu(plat::fw::CMenu& menu, HTREELISTITEM item);
    void OnPlaylistCommand(uint32_t command, tagTreeListItem* target) override;
    // A local media file joins the playlist of that name.
    void AddToPlaylistByName(const plat::WString& name, HTREELISTITEM media);
    // A category becomes a new playlist of that name with all its files.
    void AddCategoryToPlaylist(const plat::WString& name, HTREELISTITEM category);
    void SelectSiblings(HTREELISTITEM item);
    tagTreeListItem* GetActivePlaylist() override;
    tagTreeListItem* GetSelectedPlaylistEntry() override;
    void MoveToPlaylist(tagTreeListItem* entry, tagTreeListItem* playlist) override;
    // Destruction: the playlists with their entries.
    void FreePlaylistNodes();
    LRESULT OnAddPlaylist(WPARAM wParam, LPARAM lParam);
    LRESULT OnRenamePlaylist(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddPlaylistEntry(WPARAM wParam, LPARAM lParam);
    // The first click into a playlist: asks for its entries once.
    void RequestPlaylistEntries(HTREELISTITEM playlist);
    // IMediaStoreOwner / IMediaFinderOwner
    void AddPlaylist(tagPlaylist* playlist, int32_t code) override;
    plat::WString GetConfigPlaylistName() override;
    void SetConfigPlaylistName(const plat::WString& name) override;
    CCritSection& PlaylistLock() override;
    bool IsPlaylistMapEmpty() override;
    std::vector<tagPlaylistNodeRef> PlaylistNodes() override;
    void PostPlaylistEntry(tagPlaylistEntryBlock* block) override;
    void PostLoadPlaylist(plat::WString* name, MediaTreeItem item) override;
    void AddMediaToPlaylist(const plat::WString& path, MediaTreeItem playlist,
                            int32_t code) override;
    MediaTreeItem GetConfigPlaylistItem() override;
    tagPlaylist* GetPlaylistOfItem(MediaTreeItem item) override;
    // --- end playlists ---

    // --- music charts ---
    void BuildMusicMenu(plat::fw::CMenu& menu, HTREELISTITEM item);
    void OnMusicCommand(UINT command, HTREELISTITEM item);
    // One of the song's play addresses, chosen at random; empty for none.
    plat::WString ChooseSongUrl(HTREELISTITEM song);
    // The first click into a collapsed genre: its songs.
    void LoadGenreSongs(HTREELISTITEM genre);
    // Destruction: the genres and songs with their records, the
    // placeholders' data.
    void FreeMusicNodes();
    LRESULT OnMusicGenres(WPARAM wParam, LPARAM lParam);
    LRESULT OnMusicSongs(WPARAM wParam, LPARAM lParam);
    // IMusicDownloadOwner
    plat::ui::Hwnd GetMusicWindow() override;
    bool IsGenreListDownloading() override;
    void SetGenreListDownloading(bool running) override;
    int32_t GetGenreListRefreshTime() override;
    void SetGenreListRefreshTime(int32_t seconds) override;
    void EndGenreSongsDownload(int64_t genreId) override;
    void SetGenreRefreshTime(int64_t genreId, int32_t seconds) override;
    int32_t GetFormatIcon(const plat::WString& format) override;
    plat::WString GetCatalogueHost() override;
    // The charts branch: the genre map and every genre and song node's data
    // and record.
    CMusicChartBranch m_MusicCharts{&m_BranchWindow};
    // --- end music charts ---

    // --- downloads ---
    BOOL HasCurrentDownload();
    // Stops the download being played (WM_LIST_RESET_CURRENT).
    void StopCurrentDownload();
    void StopDownload(HTREELISTITEM item);
    void StartAndPlayDownload(HTREELISTITEM item);
    // The download's flags bits 0x2 / 0x4 (running or playing).
    BOOL IsDownloadActive(HTREELISTITEM item);
    void BuildDownloadMenu(plat::fw::CMenu& menu, HTREELISTITEM item);
    void OnDownloadCommand(UINT command, HTREELISTITEM item);
    // Destruction: stops every download and releases the engine (when
    // bound), then the download records and their data.
    void StopAllDownloads();
    void FreeDownloadNodes();
    LRESULT OnAddDownload(WPARAM wParam, LPARAM lParam);
    LRESULT OnDownloadProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnDownloadFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnDownloadSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnDiskFull(WPARAM wParam, LPARAM lParam);
    // IMediaStoreOwner / IEngineThreadOwner
    void PostAddDownload(tagChannelDownload* download, int32_t flags) override;
    void PostAddDownload(tagChannelDownload* record, intptr_t flags) override;
    // The download rows (medialib/control/downloads) and the tree calls they
    // make, both made at first use on the window's thread.
    CDownloadBranch& Downloads();
    std::unique_ptr<IDownloadTreeHost> m_pDownloadHost;
    std::unique_ptr<CDownloadBranch> m_pDownloads;
    // --- end downloads ---

    // --- user videos ---
    // The branch itself (mlc/uservideo/user_video_branch.h) with the
    // adapter through which it works this tree; the members below forward
    // to it (medialib/control/uservideo/tree_uservideo.cpp).
    struct UserVideoParts;
    static UserVideoParts* NewUserVideoParts(CMediaTreeList* tree);
    static void DeleteUserVideoParts(UserVideoParts* parts);
    std::unique_ptr<UserVideoParts, void (*)(UserVideoParts*)> m_pUserVideo{NewUserVideoParts(this),
                                                                            &DeleteUserVideoParts};
    HTREELISTITEM& UserVideoOpenedRow();
    HTREELISTITEM& UserVideoPressedRow();
    // The upload dialog library: loaded (and its Init called) by the
    // window's creation, released by the window object's destruction.
    void LoadUploadDialogLibrary();
    void FreeUploadDialogLibrary();
    // The folder of the upload speed files (the store's "UGC" folder).
    void SetUploadSpeedFolder(const plat::WString& folder);
    void OnLogin(const plat::WString& userId, int32_t level);
    void ShowUploadDialog();
    HTREELISTITEM GetMyUploadsItem();
    // The "正在上传" node, or null.
    HTREELISTITEM GetUploadingItem();
    void PollUploadProgress();
    void PollUploadVerify();
    BOOL OpenUploadRow(HTREELISTITEM item, BOOL open);
    BOOL ClickItemButton(HTREELISTITEM item, CPoint point);
    void ResetItemButtons(HTREELISTITEM item);
    void PressItemButtons(HTREELISTITEM item, CPoint point);
    void HoverItemButtons(HTREELISTITEM item, CPoint point);
    BOOL SetButtonCursor(HTREELISTITEM item, CPoint point);
    void ClearItemButtons(HTREELISTITEM item);
    void PlayUploadItem(HTREELISTITEM item);
    void OpenUploadedVideoPage(HTREELISTITEM item);
    void BuildUploadMenu(plat::fw::CMenu& menu, HTREELISTITEM item);
    void OnUploadMenuCommand(UINT command, HTREELISTITEM item);
    void RemoveUploadNodes();
    // A type-22 row's state is "failed" (6).
    BOOL IsUploadFailed(HTREELISTITEM item);
    // Hover tip of a failed upload row: the error tip at the pointer.
    void ShowUploadErrorTip(HTREELISTITEM item, CPoint point);
    // Draws a row of type 19, 22 or 25 from x0 on (with the frame lines of
    // queue rows).
    void DrawUserVideoRow(tagTreeListDrawItem* drawItem, tagMediaItemData* data, int x0);
    LRESULT OnUploadAdd(WPARAM wParam, LPARAM lParam);
    LRESULT OnUploadState(WPARAM wParam, LPARAM lParam);
    LRESULT OnUploadProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnUploadList(WPARAM wParam, LPARAM lParam);
    LRESULT OnClipcoreLoaded(WPARAM wParam, LPARAM lParam);
    // IUploadListOwner
    plat::ui::Hwnd GetListWindow() const override;
    void SetUploadMinLevel(int32_t level) override;
    void SetUploadFileTypes(const std::u16string& text) override;
    // The branch's opened and pressed rows (it forgets a row it deletes).
    HTREELISTITEM& m_PressedButtonItem = UserVideoPressedRow();
    HTREELISTITEM& m_OpenedUploadRow = UserVideoOpenedRow();
    // --- end user videos ---

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnTimer(plat::fw::UINT_PTR id);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSetFocus(CWnd* old);
    LRESULT OnDropFiles(WPARAM wParam, LPARAM lParam);
    LRESULT OnBtProgressFree(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // Dispatch tables of the input handlers.
    void DispatchLeftClick(HTREELISTITEM item, int32_t type);
    void DispatchDoubleClick(HTREELISTITEM item, int32_t type);
    void RunContextMenu(HTREELISTITEM item, int32_t type);
    void DispatchMenuCommand(UINT command, HTREELISTITEM item, int32_t type);
    // Rename edit messages (before default processing).
    BOOL OnRenameMessage(UINT message, WPARAM wParam);
    void PlayNode(tagMediaItemData* data, HTREELISTITEM item, const plat::WString& url,
                  BOOL* played);
    void StartDrag(HTREELISTITEM item);
    BOOL IsPointOverTree(CPoint screen);
    // Ends the local media finder's add thread (it reads the store).
    void StopFinderAddThread();

    CReelboxCtrl* m_pControl = nullptr;
    CLogFile* m_pLog = nullptr;
    HWND m_hPlayerWnd{};
    tagMediaItemData* m_pCurrentPlayItem = nullptr;

public:
    // The store and the local media finder come last: the finder's add
    // thread starts with it and reads the store and the branches' maps, so
    // everything else exists before it and it goes first.
    std::unique_ptr<CMediaLibraryStore> m_pStore;
    CDiskMediaFinder m_DiskFinder;
};
