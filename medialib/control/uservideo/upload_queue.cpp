// The user-video branch's login handling, its fixed rows and the upload
// queue "正在上传": the client's list, the add, state and poll messages,
// and the commands on queue rows.
#include <algorithm>
#include <memory>

#include "mlc/uservideo/dlg_upload_speed_adjust.h"
#include "mlc/uservideo/upload_speed_file.h"
#include "mlc/uservideo/user_video_branch.h"
#include "mlr/tree_messages.h"
#include "mlsv/bus/message_bus_lib.h"
#include "mlsv/bus/upload_verify_poll.h"
#include "mlsv/uservideo/load_clipcore_task.h"
#include "mlsv/uservideo/user_video_libraries.h"
#include "platform/clock.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"
#include "platform/ui/metrics.h"
#include "platform/ui/window.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// Half of the dialog's size, subtracted from a centre to get its top-left corner; a work area from
// (0, 0) to (1920, 1040) gives (760, 257).
constexpr int kDialogHalfWidth = 200;
constexpr int kDialogHalfHeight = 263;

// Wall-clock seconds, stored as the completed entry's timestamp in MoveCompletedUploads.
int64_t NowSeconds() {
    return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace

// The host lists are read once here. load queues a CLoadClipcoreTask for the given window on the
// thread pool and unload calls the API's Unload; OnLogin calls either only when it is non-empty.
CUserVideoBranch::CUserVideoBranch(IUserVideoTreeHost* host)
    : m_host(host), m_Hosts(ReadUserVideoHosts()) {
    m_loader.load = [](HWND window) { theThreadPool.AddWorkItem(new CLoadClipcoreTask(window)); };
    m_loader.unload = [] { theClipcoreApi.Unload(); };
}

CUserVideoBranch::~CUserVideoBranch() = default;

// ---------------------------------------------------------------------------
// Rows and records.

tagMediaItemData* CUserVideoBranch::RowData(HTREELISTITEM row) {
    // The host answers null for a row that is gone: one lookup, not two.
    return row != nullptr ? m_host->GetItemData(row) : nullptr;
}

// Type 0 for a null row or a row without data.
int32_t CUserVideoBranch::RowType(HTREELISTITEM row) {
    const tagMediaItemData* data = RowData(row);
    return data != nullptr ? data->type : 0;
}

// The record comes back only for queue file rows, so a handle whose row now has another type
// yields null rather than a wrong cast.
tagUploadingItem* CUserVideoBranch::QueueRecord(HTREELISTITEM row) {
    const tagMediaItemData* data = RowData(row);
    if (data == nullptr || data->type != kNodeUploadingFile) {
        return nullptr;
    }
    return static_cast<tagUploadingItem*>(data->record);
}

tagSystemProcessItem* CUserVideoBranch::UploadedRecord(HTREELISTITEM row) {
    const tagMediaItemData* data = RowData(row);
    if (data == nullptr || data->type != kNodeUploadedVideo) {
        return nullptr;
    }
    return static_cast<tagSystemProcessItem*>(data->record);
}

// Forwards to the host; no visibility check happens in this method.
void CUserVideoBranch::RepaintIfInView(HTREELISTITEM row) {
    m_host->RepaintItem(row);
}

// Null or stale rows are ignored. The button list is detached from the row before it and its
// buttons are freed, so the host never holds freed buttons. Records are freed by row type, and
// other types free only the item data. m_UploadingMap is not touched: callers erase its entry
// themselves.
void CUserVideoBranch::DeleteRow(HTREELISTITEM row, bool refresh) {
    if (row == nullptr || !m_host->IsValidItem(row)) {
        return;
    }
    if (CTreeListButtons* buttons = m_host->GetItemButtons(row)) {
        m_host->SetItemButtons(row, nullptr);
        for (tagItemButton* button : *buttons) {
            delete button;
        }
        delete buttons;
    }
    if (tagMediaItemData* data = m_host->GetItemData(row)) {
        if (data->type == kNodeUploadingFile) {
            delete static_cast<tagUploadingItem*>(data->record);
        } else if (data->type == kNodeUploadedVideo) {
            delete static_cast<tagSystemProcessItem*>(data->record);
        }
        m_host->FreeItemData(data);
    }
    // A later row may take the same address: forget this one.
    if (m_OpenedUploadRow == row) {
        m_OpenedUploadRow = nullptr;
    }
    if (m_PressedButtonItem == row) {
        m_PressedButtonItem = nullptr;
    }
    m_host->DeleteItem(row, refresh);
}

// The row data carries only the type. If insertion fails the data is freed and null returned; the
// tree is not refreshed.
HTREELISTITEM CUserVideoBranch::InsertFixedRow(const char16_t* text, int32_t type,
                                               HTREELISTITEM parent, HTREELISTITEM after) {
    auto* data = new tagMediaItemData;
    data->type = type;
    HTREELISTITEM item = m_host->InsertItem(text, data, parent, after, false);
    if (item == nullptr) {
        delete data;
    }
    return item;
}

// Nulls the caller's handle so later IsValidItem checks and BuildUploadNodes see no branch.
void CUserVideoBranch::DeleteFixedRow(HTREELISTITEM* row) {
    DeleteRow(*row, false);
    *row = nullptr;
}

// ---------------------------------------------------------------------------
// Login and the branch.

void CUserVideoBranch::OnLogin(const std::u16string& userId, int level) {
    // The old id is copied before it is overwritten. A new user removes the branch and unloads the
    // library if someone was logged in before. Loading starts only for a new, non-empty user at or
    // above the minimum level with a live tree window; the same user logging in again loads
    // nothing. With minimum 3 and level 2, the branch is removed and nothing loads.
    const std::u16string oldUserId = m_UserId;
    m_UserId = userId;
    m_UserLevel = level;
    const int minimum = GetUploadMinLevel();
    const bool changed = userId != oldUserId;
    if (changed) {
        RemoveUploadNodes();
        if (!oldUserId.empty() && m_loader.unload) {
            m_loader.unload();
        }
    }
    const HWND window = m_host->GetTreeWindow();
    if (level >= minimum && changed && !userId.empty() && ui::IsWindow(window) && m_loader.load) {
        m_loader.load(window);
    }
    m_host->Refresh();
}

void CUserVideoBranch::OnClipcoreLoaded() {
    // The branch rows are built here rather than in OnLogin.
    BuildUploadNodes();
    m_host->Refresh();
}

void CUserVideoBranch::BuildUploadNodes() {
    // Two quick logins post the loaded message twice: one branch only.
    if (m_MyUploadsItem != nullptr && m_host->IsValidItem(m_MyUploadsItem)) {
        return;
    }
    // Each row is inserted only if the one before it exists: "我的上传" first under the root, then its
    // three children in order.
    m_MyUploadsItem =
        InsertFixedRow(u"我的上传", kNodeMyUploads, m_host->GetRootItem(), kInsertFirst);
    if (m_MyUploadsItem != nullptr) {
        m_UploadVideoItem =
            InsertFixedRow(u"上传视频", kNodeUploadAction, m_MyUploadsItem, kInsertLast);
    }
    if (m_UploadVideoItem != nullptr) {
        m_UploadingItem = InsertFixedRow(u"正在上传", kNodeUploading, m_MyUploadsItem, kInsertLast);
    }
    if (m_UploadingItem != nullptr) {
        m_UploadedItem = InsertFixedRow(u"已上传", kNodeUploaded, m_MyUploadsItem, kInsertLast);
    }
    if (m_UploadVideoItem != nullptr) {
        // The upload action row gets one button, which RemoveUploadNodes clears before deleting
        // the row.
        auto* buttons = new CTreeListButtons;
        buttons->push_back(NewItemButton(kUploadVideoButton));
        m_host->SetItemButtons(m_UploadVideoItem, buttons);
    }
    RequestUploadList();
    // Mode 1 is preset before the saved setting loads, and only a different mode is sent to the
    // client, synchronously.
    m_UploadSpeed.mode = 1;
    LoadUploadSpeedMode(m_UserId, m_UploadSpeed);
    if (m_UploadSpeed.mode != 1) {
        UGCSpace::CSetUploadSetParam sender;
        sender.SetParam(&m_UploadSpeed);
        if (sender.Attach()) {
            sender.Send(nullptr);
        }
    }
}

void CUserVideoBranch::RemoveUploadNodes() {
    // The children of "正在上传" are the queue, whatever the map holds.
    if (m_UploadingItem != nullptr && m_host->IsValidItem(m_UploadingItem)) {
        while (HTREELISTITEM child = m_host->GetChildItem(m_UploadingItem)) {
            DeleteRow(child, false);
        }
    }
    // Cleared after the rows are gone, since DeleteRow leaves map entries in place.
    m_UploadingMap.clear();
    ClearUploadedRows();
    if (m_UploadVideoItem != nullptr && m_host->IsValidItem(m_UploadVideoItem)) {
        ClearItemButtons(m_UploadVideoItem, true);
    }
    // Children go first and "我的上传" last; each handle is left null.
    DeleteFixedRow(&m_UploadVideoItem);
    DeleteFixedRow(&m_UploadingItem);
    DeleteFixedRow(&m_UploadedItem);
    DeleteFixedRow(&m_MyUploadsItem);
}

void CUserVideoBranch::RequestUploadList() {
    // Posted without waiting for a reply; nothing happens if the sender cannot attach.
    UGCSpace::CDataStreamMsgSender sender(7);
    if (sender.Attach()) {
        sender.Post();
    }
}

void CUserVideoBranch::SetUploadMinLevel(int level) {
    // Writes and reads of the minimum level both take m_UploadLevelLock.
    CCritSectionLock lock(&m_UploadLevelLock);
    m_UploadMinLevel = level;
}

int CUserVideoBranch::GetUploadMinLevel() {
    CCritSectionLock lock(&m_UploadLevelLock);
    return m_UploadMinLevel;
}

void CUserVideoBranch::SetUploadFileTypes(const std::u16string& types) {
    UpdateUploadFileTypes(&m_UploadFileTypes, types);
}

// ---------------------------------------------------------------------------
// The upload dialog.

void CUserVideoBranch::ShowUploadDialog() {
    // Without a user, the player window gets WM_COPYDATA with WM_LIST_NEED_LOGIN as its data id
    // and the tree window as WPARAM; SMTO_ABORTIFHUNG and the timeout keep a hung player from
    // blocking the tree. No dialog follows.
    if (m_UserId.empty()) {
        static const char16_t kEmpty[1] = {0};
        ui::CopyData copy;
        copy.data = WM_LIST_NEED_LOGIN;
        copy.size = 1;  // one zero byte travels
        copy.bytes = kEmpty;
        ui::SendTimeoutOptions options;
        options.flags = ui::SMTO_ABORTIFHUNG;
        options.timeoutMs = kNeedLoginTimeoutMs;
        ui::SendMessageTimeout(m_host->GetPlayerWindow(), ui::WM_COPYDATA,
                               static_cast<ui::WParam>(m_host->GetTreeWindow().value),
                               reinterpret_cast<ui::LParam>(&copy), options);
        return;
    }
    // No dialog when the dialog library lacks its show entry point.
    if (!theUploadDialogApi.HasShowUploadDialog()) {
        return;
    }
    // The map's size is the number of queue rows, so the limit counts rows currently in "正在上传".
    if (m_UploadingMap.size() >= kUploadQueueLimit) {
        m_host->ShowMessageBox(u"上传队列中最多只能添加10条任务，请稍等。", u"提示", ui::MB_OK);
        return;
    }
    // Starts at (0, 0), moves to the work area's centre, and moves again to the player's centre
    // when the player is a visible window.
    int x = 0;
    int y = 0;
    ui::Rect work;
    if (ui::SystemParametersInfo(ui::SPI_GETWORKAREA, 0, &work)) {
        x = (work.left + work.right) / 2 - kDialogHalfWidth;
        y = (work.top + work.bottom) / 2 - kDialogHalfHeight;
    }
    const HWND player = m_host->GetPlayerWindow();
    ui::Rect frame;
    if (ui::IsWindow(player) && ui::IsWindowVisible(player) && ui::GetWindowRect(player, &frame)) {
        x = (frame.left + frame.right) / 2 - kDialogHalfWidth;
        y = (frame.top + frame.bottom) / 2 - kDialogHalfHeight;
    }
    std::vector<std::u16string> known;
    // Paths already queued or completed go to the dialog with the user id and position.
    CollectKnownUploadFiles(&known);
    theUploadDialogApi.ShowUploadDialog(m_UserId, x, y, known);
}

// Queue rows with a path come first, then the complete list's paths; duplicates are kept.
void CUserVideoBranch::CollectKnownUploadFiles(std::vector<std::u16string>* paths) {
    paths->clear();
    for (const auto& [path, row] : m_UploadingMap) {
        const tagUploadingItem* record = QueueRecord(row);
        if (record != nullptr && !record->filePath.empty()) {
            paths->push_back(record->filePath);
        }
    }
    std::vector<std::u16string> finished;
    m_UploadCompleteList.GetFilePaths(&finished);
    paths->insert(paths->end(), finished.begin(), finished.end());
}

// ---------------------------------------------------------------------------
// Messages of the client and the upload dialog.

tagUploadingItem* CUserVideoBranch::MakeUploadingItemFromDialog(const tagUploadDialogInfo& info) {
    // Records from the dialog start as verifying; uploadId and uploaded bytes keep their
    // constructed values.
    auto* record = new tagUploadingItem;
    record->title = info.title;
    record->filePath = info.filePath;
    record->fileSize = info.fileSize;
    record->albumName = info.albumName;
    record->albumId = info.albumId;
    record->tags = info.text4;
    record->description = info.text7;
    record->state = kUploadVerifying;
    return record;
}

tagUploadingItem* CUserVideoBranch::MakeUploadingItemFromEntry(const tagUploadFileEntry& entry) {
    auto* record = new tagUploadingItem;
    record->title = entry.item.title;
    record->filePath = entry.item.filePath;
    record->uploadId = entry.uploadId;
    record->fileSize = entry.fileSize;
    record->uploaded = entry.uploadedBytes;
    record->albumName = entry.item.albumName;
    record->albumId = static_cast<int64_t>(entry.item.albumId);
    record->tags = entry.item.textA;
    record->description = entry.item.textD;
    // The helper derives the state from the status bits and fills the error text.
    record->state =
        UploadStateFromStatusBits(static_cast<uint32_t>(entry.item.statusBits), &record->errorText);
    return record;
}

// The unique_ptr frees the message on every return. The add request is posted first; a row is
// added only if that post succeeded, the queue row exists and the path is non-empty.
void CUserVideoBranch::OnUploadAdd(tagUploadDialogInfo* info) {
    std::unique_ptr<tagUploadDialogInfo> owned(info);
    if (info == nullptr) {
        return;
    }
    UGCSpace::CAddUploadFileRequestMsgSender sender;
    sender.SetDialogInfo(info);
    if (!sender.Attach() || !sender.Post()) {
        return;
    }
    if (m_UploadingItem == nullptr || !m_host->IsValidItem(m_UploadingItem) ||
        info->filePath.empty()) {
        return;
    }
    tagUploadingItem* record = MakeUploadingItemFromDialog(*info);
    HTREELISTITEM row = InsertUploadingRow(record, false);
    if (row == nullptr) {
        // InsertUploadingRow leaves the record to its caller on failure.
        delete record;
        return;
    }
    if (!m_host->IsExpanded(m_UploadingItem)) {
        m_host->Expand(m_UploadingItem, true, false);
    }
    // EnsureVisible comes after the refresh so it acts on the expanded, updated tree.
    m_host->Refresh();
    m_host->EnsureVisible(row);
}

// Fails without a record, a path or a live queue row. The map entry for the path is assigned, so
// an existing entry for the same path now names the new row.
HTREELISTITEM CUserVideoBranch::InsertUploadingRow(tagUploadingItem* record, bool refresh) {
    if (record == nullptr || record->filePath.empty() || m_UploadingItem == nullptr ||
        !m_host->IsValidItem(m_UploadingItem)) {
        return nullptr;
    }
    auto* data = new tagMediaItemData;
    data->type = kNodeUploadingFile;
    data->record = record;
    HTREELISTITEM row =
        m_host->InsertItem(record->title, data, m_UploadingItem, kInsertLast, refresh);
    if (row == nullptr) {
        delete data;  // the caller keeps the record
        return nullptr;
    }
    m_UploadingMap[record->filePath] = row;
    return row;
}

void CUserVideoBranch::OnUploadState(tagUploadState* message) {
    std::unique_ptr<tagUploadState> owned(message);
    if (message == nullptr) {
        return;
    }
    const auto it = m_UploadingMap.find(message->key);
    if (it == m_UploadingMap.end()) {
        return;
    }
    HTREELISTITEM row = it->second;
    tagUploadingItem* record = QueueRecord(row);
    if (record == nullptr) {
        return;
    }
    const int32_t old = record->state;
    // A non-zero state marks the row failed with the message's text; a zero state makes it running
    // unless it is paused, so a paused row stays paused.
    if (message->state != 0) {
        record->state = kUploadFailed;
        record->errorText = message->message;
    } else if (record->state != kUploadPaused) {
        record->state = kUploadRunning;
    }
    // Buttons are rebuilt and the row repainted only when the state actually changed.
    if (record->state != old) {
        ClearItemButtons(row, true);
        UpdateItemButtons(row, true);
        RepaintIfInView(row);
    }
}

void CUserVideoBranch::OnUploadProgress(tagUploadProgress* progress) {
    // The tree takes progress from its own poll; the record is only freed.
    std::unique_ptr<tagUploadProgress> owned(progress);
    if (progress != nullptr) {
        (void)m_UploadingMap.count(progress->key);
    }
}

void CUserVideoBranch::OnUploadList(tagUploadFileList* list) {
    std::unique_ptr<tagUploadFileList> owned(list);
    if (list != nullptr) {
        LoadUploadList(*list);
    }
}

// The complete list is rebuilt from scratch: finished entries go to it, the rest become records
// that AddUploadsAndResume inserts or frees.
void CUserVideoBranch::LoadUploadList(const tagUploadFileList& list) {
    m_UploadCompleteList.Clear();
    std::vector<tagUploadingItem*> collected;
    for (const tagUploadFileEntry& entry : list.entries) {
        if (IsUploadFinished(entry.fileSize, entry.uploadedBytes)) {
            m_UploadCompleteList.AddFromUploadEntry(entry);
        } else {
            collected.push_back(MakeUploadingItemFromEntry(entry));
        }
    }
    AddUploadsAndResume(collected, false);
    RebuildUploadedList(false);
    // An empty list changes nothing visible apart from the rebuilt uploaded rows, so the tree is
    // not refreshed.
    if (!list.entries.empty()) {
        m_host->Refresh();
    }
}

// On return every pointer in records is null: rows own the inserted ones and the rest are deleted
// in the second loop. Records that are already running are restarted with command 1, without
// repaint, and counted for the player's text.
void CUserVideoBranch::AddUploadsAndResume(std::vector<tagUploadingItem*>& records, bool refresh) {
    int added = 0;
    int resumed = 0;
    if (!records.empty() && m_UploadingItem != nullptr && m_host->IsValidItem(m_UploadingItem)) {
        for (tagUploadingItem*& record : records) {
            // A path that is a queue row already gets no second row and no
            // second start.
            if (record == nullptr || m_UploadingMap.count(record->filePath) != 0) {
                continue;
            }
            HTREELISTITEM row = InsertUploadingRow(record, false);
            if (row == nullptr) {
                continue;
            }
            record = nullptr;  // the row owns it now
            ++added;
            if (QueueRecord(row)->state == kUploadRunning) {
                SendUploadCommand(row, 1, false);
                ++resumed;
            }
        }
    }
    if (refresh && added > 0) {
        m_host->Refresh();
    }
    for (tagUploadingItem*& record : records) {
        delete record;
        record = nullptr;
    }
    if (resumed > 0) {
        NotifyPlayerText(ResumedUploadsText(resumed));
    }
}

// Empty text sends nothing; otherwise the text is posted with id 1001 to the named receiver.
void CUserVideoBranch::NotifyPlayerText(const std::u16string& text) {
    if (text.empty()) {
        return;
    }
    UGCSpace::CUnicodeTextMsgSender sender(1001);
    sender.SetReceiver("zorbiant");
    sender.SetText(text);
    if (sender.Attach()) {
        sender.Post();
    }
}

// ---------------------------------------------------------------------------
// Polls.

bool CUserVideoBranch::OnTimer(UINT_PTR id) {
    if (id == kTimerUploadProgress) {
        if (m_UploadingItem != nullptr && m_host->IsValidItem(m_UploadingItem) &&
            m_host->IsExpanded(m_UploadingItem)) {
            PollUploadProgress();
        }
        return true;
    }
    if (id == kTimerUploadVerify) {
        PollUploadVerify();
        return true;
    }
    return false;
}

// Only running rows with a path are asked, one synchronous Send each. A failed reply turns the row
// failed. Finished paths are collected and moved after the loop, since moving erases map entries
// and the loop iterates the map.
void CUserVideoBranch::PollUploadProgress() {
    UGCSpace::CRequestUploadFileProgressMsgSender sender;
    if (!sender.Attach()) {
        return;
    }
    std::vector<std::u16string> finished;
    bool changed = false;
    // One sender and one reply serve every row: their texts keep their
    // storage from row to row, so a tick allocates nothing per row.
    UGCSpace::CUploadFileProgressReponse reply;
    for (const auto& [path, row] : m_UploadingMap) {
        tagUploadingItem* record = QueueRecord(row);
        if (record == nullptr || record->state != kUploadRunning || record->filePath.empty()) {
            continue;
        }
        sender.SetKey(record->filePath);
        if (!sender.Send(&reply)) {
            continue;
        }
        record->uploadId = reply.GetUploadId();
        record->speed = reply.GetProgress();
        record->uploaded = reply.GetUploadedBytes();
        record->fileSize = reply.GetFileSize();
        record->urlKey = reply.GetText1();
        record->infoText = reply.GetText3();
        if (reply.GetFailed() != 0) {
            record->errorText = reply.GetText2();
            record->state = kUploadFailed;
            // The tick's one refresh below repaints the row with its new
            // buttons.
            UpdateItemButtons(row, false);
        }
        if (IsUploadFinished(reply.GetFileSize(), reply.GetUploadedBytes())) {
            finished.push_back(record->filePath);
        }
        changed = true;
    }
    // One refresh per tick: moving finished rows refreshes the tree itself.
    if (!finished.empty()) {
        MoveCompletedUploads(finished);
    } else if (changed) {
        m_host->Refresh();
    }
}

// Needs the message bus. Only verifying rows are polled, and a value is stored only when the poll
// succeeds.
void CUserVideoBranch::PollUploadVerify() {
    if (theMessageBus == nullptr) {
        return;
    }
    bool stored = false;
    for (const auto& [path, row] : m_UploadingMap) {
        tagUploadingItem* record = QueueRecord(row);
        if (record == nullptr || record->state != kUploadVerifying || record->filePath.empty()) {
            continue;
        }
        float value = 0;
        if (PollUploadVerifyValue(theMessageBus, record->filePath, &value)) {
            record->verifyProgress = value;
            stored = true;
        }
    }
    if (stored) {
        m_host->Refresh();
    }
}

// Paths no longer in the map are skipped. Tips are hidden before the hot row is deleted, the
// record is copied into a completed entry stamped with the current time, and the map entry is
// erased before DeleteRow, which does not touch the map.
void CUserVideoBranch::MoveCompletedUploads(const std::vector<std::u16string>& paths) {
    for (const std::u16string& path : paths) {
        const auto it = m_UploadingMap.find(path);
        if (it == m_UploadingMap.end()) {
            continue;
        }
        HTREELISTITEM row = it->second;
        if (row == m_host->GetHotItem()) {
            m_host->HideTips();
        }
        if (const tagUploadingItem* record = QueueRecord(row)) {
            UGCSpace::UploadCompleteEntity entity;
            entity.m_uploadId = record->uploadId;
            entity.m_fileSize = record->fileSize;
            entity.SetTitle(record->title);
            entity.SetFilePath(record->filePath);
            entity.SetUrlKey(record->urlKey);
            entity.SetAlbumName(record->albumName);
            entity.m_albumId = record->albumId;
            entity.SetExtraText1(record->tags);
            entity.SetExtraText2(record->description);
            entity.m_timestamp = NowSeconds();
            m_UploadCompleteList.Add(entity);
        }
        m_UploadingMap.erase(it);
        DeleteRow(row, false);
    }
    // Any non-empty list rebuilds and refreshes, even if every path was skipped.
    if (!paths.empty()) {
        RebuildUploadedList(false);
        if (m_UploadedItem != nullptr && m_host->IsValidItem(m_UploadedItem) &&
            !m_host->IsExpanded(m_UploadedItem)) {
            m_host->Expand(m_UploadedItem, true, false);
        }
        m_host->Refresh();
    }
}

// ---------------------------------------------------------------------------
// Commands on queue rows.

bool CUserVideoBranch::SendFileCommand(const plat::WString& path, int32_t command) {
    UGCSpace::CUploadFileCommandRequestMsgSender sender;
    sender.SetKey(path);
    sender.SetCommand(command);
    UGCSpace::CUploadFileCommandResponse reply;
    return sender.Attach() && sender.Send(&reply) && reply.GetResultCode() == 0;
}

// Command 1 goes out as 1 and makes the row running; any other value goes out as 2 and pauses it
// with speed 0. A failed row that restarts loses its error text. Nothing changes if the client
// refuses.
BOOL CUserVideoBranch::SendUploadCommand(HTREELISTITEM row, int command, bool repaint) {
    tagUploadingItem* record = QueueRecord(row);
    if (record == nullptr || !SendFileCommand(record->filePath, command == 1 ? 1 : 2)) {
        return FALSE;
    }
    if (record->state == kUploadFailed) {
        record->errorText.clear();
    }
    record->state = command == 1 ? kUploadRunning : kUploadPaused;
    if (command != 1) {
        record->speed = 0;
    }
    if (repaint) {
        ClearItemButtons(row, true);
        UpdateItemButtons(row, true);
        m_host->Refresh();
    }
    return TRUE;
}

void CUserVideoBranch::DeleteUploadingItem(HTREELISTITEM row) {
    tagUploadingItem* record = QueueRecord(row);
    if (record == nullptr) {
        return;
    }
    if (m_host->ShowMessageBox(u"确定要删除正在上传中的任务吗?", u"提示", ui::MB_OKCANCEL) !=
        ui::IDOK) {
        return;
    }
    // Tips are hidden once the user confirms, even if the delete command then fails.
    if (row == m_host->GetHotItem()) {
        m_host->HideTips();
    }
    // Command 3 asks the client to delete; on refusal the row stays.
    if (!SendFileCommand(record->filePath, 3)) {
        return;
    }
    // The entry is erased only while it still names this row, so a newer row for the same path
    // keeps its entry.
    const auto it = m_UploadingMap.find(record->filePath);
    if (it != m_UploadingMap.end() && it->second == row) {
        m_UploadingMap.erase(it);
    }
    DeleteRow(row, false);
    m_host->Refresh();
}

void CUserVideoBranch::AdjustUploadSpeed() {
    // The dialog starts from the current mode and speed.
    CDlgUploadSpeedAdjust dialog;
    dialog.SetSpeedSetting(m_UploadSpeed.mode, m_UploadSpeed.speed);
    if (dialog.DoModal() != ui::IDOK) {
        return;
    }
    tagUploadSpeedSetting chosen;
    dialog.GetSpeedSetting(&chosen);
    // An unchanged setting or mode 0 is not applied.
    if (!UploadSpeedChanged(m_UploadSpeed, chosen) || chosen.mode == 0) {
        return;
    }
    UGCSpace::CSetUploadSetParam sender;
    sender.SetParam(&chosen);
    // The new setting is kept and saved for the user only after the client accepts it.
    if (sender.Attach() && sender.Send(nullptr)) {
        m_UploadSpeed = chosen;
        SaveUploadSpeedMode(m_UploadSpeed, m_UserId);
    }
}
