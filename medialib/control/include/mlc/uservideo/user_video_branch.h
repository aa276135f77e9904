// CUserVideoBranch: the media tree's user-video branch — "我的上传" with
// "上传视频", the upload queue "正在上传" and the uploaded videos "已上传" —
// kept current from the user-video client over the message bus, with the
// rows' buttons, menus and tips. The media tree window owns one and
// forwards its messages, timers, clicks and commands to it; everything
// runs on the window's thread except the two setters the bus module calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mlc/uservideo/upload_actions.h"
#include "mlc/uservideo/uploading_item.h"
#include "mlc/uservideo/user_video_pages.h"
#include "mlc/uservideo/user_video_tree_host.h"
#include "mlr/system_process_item.h"
#include "mls/threads/crit_section.h"
#include "mlsv/bus/upload_records.h"
#include "mlsv/bus/upload_senders.h"
#include "mlsv/uservideo/upload_complete_list.h"

// Timers of the tree window that reach the branch.
inline constexpr plat::fw::UINT_PTR kTimerUploadProgress = 1000;
inline constexpr plat::fw::UINT_PTR kTimerUploadVerify = 1002;
inline constexpr int kUploadRowHeight = 20;
inline constexpr int kOpenedUploadRowHeight = 40;
inline constexpr size_t kUploadQueueLimit = 10;

// How the branch starts and stops the user-video client: by default a
// CLoadClipcoreTask on theThreadPool and theClipcoreApi's unload.
struct UserVideoClientLoader {
    std::function<void(plat::fw::HWND window)> load;
    std::function<void()> unload;
};

class CUserVideoBranch {
public:
    explicit CUserVideoBranch(IUserVideoTreeHost* host);
    void SetClientLoader(UserVideoClientLoader loader) { m_loader = std::move(loader); }
    ~CUserVideoBranch();
    CUserVideoBranch(const CUserVideoBranch&) = delete;
    CUserVideoBranch& operator=(const CUserVideoBranch&) = delete;

    // ---- Login and the branch.
    void OnLogin(const std::u16string& userId, int level);
    void OnClipcoreLoaded();
    void BuildUploadNodes();
    void RemoveUploadNodes();
    void RequestUploadList();
    void SetUploadMinLevel(int level);  // bus thread
    int GetUploadMinLevel();
    void SetUploadFileTypes(const std::u16string& types);  // bus thread

    // ---- The queue.
    void ShowUploadDialog();
    void CollectKnownUploadFiles(std::vector<std::u16string>* paths);
    // Handlers of the posted records; each frees its record.
    void OnUploadAdd(tagUploadDialogInfo* info);
    void OnUploadState(tagUploadState* state);
    void OnUploadProgress(tagUploadProgress* progress);
    void OnUploadList(tagUploadFileList* list);
    void LoadUploadList(const tagUploadFileList& list);
    static tagUploadingItem* MakeUploadingItemFromDialog(const tagUploadDialogInfo& info);
    static tagUploadingItem* MakeUploadingItemFromEntry(const tagUploadFileEntry& entry);
    HTREELISTITEM InsertUploadingRow(tagUploadingItem* record, bool refresh);
    void AddUploadsAndResume(std::vector<tagUploadingItem*>& records, bool refresh);
    void NotifyPlayerText(const std::u16string& text);
    void PollUploadProgress();
    void PollUploadVerify();
    void MoveCompletedUploads(const std::vector<std::u16string>& paths);
    BOOL SendUploadCommand(HTREELISTITEM row, int command, bool repaint);
    void DeleteUploadingItem(HTREELISTITEM row);
    void AdjustUploadSpeed();
    // Timers 1000 and 1002; answers whether the id was one of them.
    bool OnTimer(plat::fw::UINT_PTR id);

    // ---- The uploaded videos.
    void RebuildUploadedList(bool refresh);
    void RemoveStaleUploadedRows(bool refresh);
    static tagSystemProcessItem* MakeUploadedItem(const UGCSpace::UploadCompleteEntity* entity);
    HTREELISTITEM InsertUploadedRow(tagSystemProcessItem* record, HTREELISTITEM after,
                                    bool refresh);
    void UpdateUploadedItem(HTREELISTITEM row, const UGCSpace::UploadCompleteEntity& entity,
                            int state, bool refresh);
    void RemoveUploadedRow(int64_t uploadId, bool refresh);
    void ClearUploadedRows();
    void DeleteUploadedItem(HTREELISTITEM row);
    void PlayUploadItem(HTREELISTITEM row);
    void OpenUploadWebPage(HTREELISTITEM row);
    void CopyPlayAddress(HTREELISTITEM row);
    void ShareVideo(HTREELISTITEM row);
    void OpenMyUploadsPage();
    std::u16string BuildVideoPageUrl(const std::u16string& urlKey, const std::u16string& userId);
    void PostGuidePage(HTREELISTITEM row);

    // ---- Buttons, clicks, menus and tips.
    void ClearItemButtons(HTREELISTITEM row, bool repaint);
    void UpdateItemButtons(HTREELISTITEM row, bool repaint);
    BOOL OpenUploadRow(HTREELISTITEM row, bool notOpened);
    void PressItemButtons(HTREELISTITEM row, plat::fw::POINT point);
    void HoverItemButtons(HTREELISTITEM row, plat::fw::POINT point);
    BOOL SetButtonCursor(HTREELISTITEM row, plat::fw::POINT point);
    void ResetItemButtons(HTREELISTITEM row);
    BOOL ClickItemButton(HTREELISTITEM row, plat::fw::POINT point);
    void OnItemButtonCommand(const tagItemButton& button, HTREELISTITEM row);
    // A left-button release over a row where no button was hit: closes the
    // opened queue row, opens a queue row, polls a collapsed queue folder,
    // posts a video's guide page. Answers whether the row is the branch's.
    bool OnRowClick(HTREELISTITEM row);
    // The context menu's entries for a branch row (types 18 to 25).
    std::vector<UploadMenuEntry> BuildUploadMenu(HTREELISTITEM row);
    void OnUploadMenuCommand(int command, HTREELISTITEM row);
    void DeleteUploadItem(HTREELISTITEM row);
    // Timer 3 on a branch row: the error tip or the list tip. `cursor` in
    // screen coordinates.
    void ShowHoverTip(HTREELISTITEM hot, plat::fw::POINT cursor);
    // The error tip of a failed queue row, unless the pointer is off the
    // tree or at a button's height over one of the row's buttons.
    void ShowUploadErrorTip(HTREELISTITEM row, plat::fw::POINT cursor);
    bool IsUploadFailed(HTREELISTITEM row);

    // ---- State, for the window and tests.
    const std::u16string& UserId() const { return m_UserId; }
    int UserLevel() const { return m_UserLevel; }
    HTREELISTITEM MyUploadsItem() const { return m_MyUploadsItem; }
    HTREELISTITEM UploadVideoItem() const { return m_UploadVideoItem; }
    HTREELISTITEM UploadingItem() const { return m_UploadingItem; }
    HTREELISTITEM UploadedItem() const { return m_UploadedItem; }
    const std::map<std::u16string, HTREELISTITEM>& UploadingMap() const { return m_UploadingMap; }
    const std::map<int64_t, HTREELISTITEM>& UploadedMap() const { return m_UploadedMap; }
    HTREELISTITEM OpenedUploadRow() const { return m_OpenedUploadRow; }
    HTREELISTITEM PressedButtonItem() const { return m_PressedButtonItem; }
    const tagUploadSpeedSetting& UploadSpeed() const { return m_UploadSpeed; }
    CUploadCompleteList& UploadCompleteList() { return m_UploadCompleteList; }
    // The window's click handling keeps these two current as well.
    HTREELISTITEM& OpenedRowRef() { return m_OpenedUploadRow; }
    HTREELISTITEM& PressedRowRef() { return m_PressedButtonItem; }

private:
    // Asks the client to run `command` on the upload of `path`; true when
    // it answered with result 0.
    static bool SendFileCommand(const plat::WString& path, int32_t command);
    // A row button as `spec` describes it, with its skin image.
    tagItemButton* NewItemButton(const UploadButtonSpec& spec);
    // A valid row's node data, else null; one lookup for the type and record.
    tagMediaItemData* RowData(HTREELISTITEM row);
    tagUploadingItem* QueueRecord(HTREELISTITEM row);
    tagSystemProcessItem* UploadedRecord(HTREELISTITEM row);
    int32_t RowType(HTREELISTITEM row);
    // Frees a row's record, buttons and node data and deletes it; forgets
    // it as the opened or pressed row.
    void DeleteRow(HTREELISTITEM row, bool refresh);
    void DeleteFixedRow(HTREELISTITEM* row);
    HTREELISTITEM InsertFixedRow(const char16_t* text, int32_t type, HTREELISTITEM parent,
                                 HTREELISTITEM after);
    void CloseOpenedRow(HTREELISTITEM clicked);
    // Start, retry, pause and delete, shared by buttons and menus; false
    // for other commands.
    bool RunRowCommand(int command, HTREELISTITEM row);
    void RepaintIfInView(HTREELISTITEM row);

    IUserVideoTreeHost* m_host;
    UserVideoClientLoader m_loader;
    UserVideoHosts m_Hosts;

    HTREELISTITEM m_MyUploadsItem = nullptr;
    HTREELISTITEM m_UploadVideoItem = nullptr;
    HTREELISTITEM m_UploadingItem = nullptr;
    HTREELISTITEM m_UploadedItem = nullptr;
    std::map<std::u16string, HTREELISTITEM> m_UploadingMap;
    std::map<int64_t, HTREELISTITEM> m_UploadedMap;
    std::u16string m_UserId;
    int m_UserLevel = 0;
    int m_UploadMinLevel = 0;
    CCritSection m_UploadLevelLock;
    std::u16string m_UploadFileTypes;
    tagUploadSpeedSetting m_UploadSpeed{1, 0};
    CUploadCompleteList m_UploadCompleteList;
    HTREELISTITEM m_OpenedUploadRow = nullptr;
    HTREELISTITEM m_PressedButtonItem = nullptr;
    HTREELISTITEM m_LastHoverRow = nullptr;  // the row the pointer was last over
};
