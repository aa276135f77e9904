// The uploaded videos "已上传": rows that follow the upload-complete list,
// and what a user can do with them (play, web page, address, share,
// remove, the guide page on a click).
#include <cstring>
#include <memory>

#include "mlc/uservideo/browser_launch.h"
#include "mlc/uservideo/user_video_branch.h"
#include "mlsv/bus/message_bus_lib.h"
#include "platform/files.h"
#include "platform/global_memory.h"
#include "platform/ui/clipboard.h"

using namespace plat::fw;
namespace ui = plat::ui;

// Syncs the uploaded folder's rows with the upload-complete list. Rows whose ids left the list go,
// mapped ids are updated in place, and new ids get rows. A record whose row could not be inserted
// is deleted here, because InsertUploadedRow leaves it with the caller.
void CUserVideoBranch::RebuildUploadedList(bool refresh) {
    if (m_UploadedItem == nullptr || !m_host->IsValidItem(m_UploadedItem)) {
        return;
    }
    std::vector<UGCSpace::UploadCompleteEntity*> entities;
    m_UploadCompleteList.GetAll(&entities);
    if (entities.empty()) {
        return;  // an empty list keeps the rows
    }
    RemoveStaleUploadedRows(false);
    // The first new row goes in at kInsertFirst and each later one after the previous. New ids A,
    // B, C therefore end up as A, B, C above the older rows.
    HTREELISTITEM after = nullptr;
    for (const UGCSpace::UploadCompleteEntity* entity : entities) {
        if (entity == nullptr) {
            continue;
        }
        const auto it = m_UploadedMap.find(entity->m_uploadId);
        if (it != m_UploadedMap.end()) {
            UpdateUploadedItem(it->second, *entity, 1, false);
            continue;
        }
        tagSystemProcessItem* record = MakeUploadedItem(entity);
        HTREELISTITEM row = InsertUploadedRow(record, after, false);
        if (row != nullptr) {
            after = row;
        } else {
            delete record;
        }
    }
    // The entities are only read in the loop and are freed once, after it.
    DeleteUploadCompleteEntities(&entities);
    if (refresh) {
        m_host->Refresh();
    }
}

// Only rows whose record has state 1 and whose id is missing from the list are removed. Ids are
// collected first, because erasing from m_UploadedMap inside the range loop would invalidate its
// iterator.
void CUserVideoBranch::RemoveStaleUploadedRows(bool refresh) {
    std::vector<int64_t> stale;
    for (const auto& [id, row] : m_UploadedMap) {
        const tagSystemProcessItem* record = UploadedRecord(row);
        if (!m_UploadCompleteList.Contains(id) && record != nullptr && record->state == 1) {
            stale.push_back(id);
        }
    }
    for (int64_t id : stale) {
        HTREELISTITEM row = m_UploadedMap[id];
        m_UploadedMap.erase(id);
        DeleteRow(row, false);
    }
    if (refresh && !stale.empty()) {
        m_host->Refresh();
    }
}

// Returns a new heap record with state 1, owned by the caller until a row's data holds it. A null
// entity gives null.
tagSystemProcessItem* CUserVideoBranch::MakeUploadedItem(
    const UGCSpace::UploadCompleteEntity* entity) {
    if (entity == nullptr) {
        return nullptr;
    }
    auto* record = new tagSystemProcessItem;
    record->id = entity->m_uploadId;
    record->title = entity->GetTitle();
    record->fileSize = entity->m_fileSize;
    record->filePath = entity->GetFilePath();
    record->urlKey = entity->GetUrlKey();
    record->extraText1 = entity->GetExtraText1();
    record->extraText2 = entity->GetExtraText2();
    record->albumName = entity->GetAlbumName();
    record->albumId = entity->m_albumId;
    record->timestamp = entity->m_timestamp;
    record->state = 1;
    return record;
}

// Wraps the record in kNodeUploadedVideo data under the uploaded folder and maps its id to the new
// row; an id already mapped is re-pointed. On failure only the wrapper is freed.
HTREELISTITEM CUserVideoBranch::InsertUploadedRow(tagSystemProcessItem* record, HTREELISTITEM after,
                                                  bool refresh) {
    if (record == nullptr || m_UploadedItem == nullptr || !m_host->IsValidItem(m_UploadedItem)) {
        return nullptr;
    }
    auto* data = new tagMediaItemData;
    data->type = kNodeUploadedVideo;
    data->record = record;
    HTREELISTITEM row = m_host->InsertItem(record->title, data, m_UploadedItem,
                                           after != nullptr ? after : kInsertFirst, refresh);
    if (row == nullptr) {
        delete data;  // the caller keeps the record
        return nullptr;
    }
    m_UploadedMap[record->id] = row;
    return row;
}

void CUserVideoBranch::UpdateUploadedItem(HTREELISTITEM row,
                                          const UGCSpace::UploadCompleteEntity& entity, int state,
                                          bool refresh) {
    tagSystemProcessItem* record = UploadedRecord(row);
    if (record == nullptr) {
        return;
    }
    // The host text is set only when the title differs, which spares a SetItemText call on
    // unchanged rows.
    if (record->title != entity.GetTitle()) {
        m_host->SetItemText(row, entity.GetTitle(), refresh);
    }
    record->title = entity.GetTitle();
    record->fileSize = entity.m_fileSize;
    record->filePath = entity.GetFilePath();
    record->urlKey = entity.GetUrlKey();
    record->extraText1 = entity.GetExtraText1();
    record->extraText2 = entity.GetExtraText2();
    record->albumName = entity.GetAlbumName();
    record->albumId = entity.m_albumId;
    record->timestamp = entity.m_timestamp;
    record->state = state;
}

// An unmapped id does nothing. The map entry is erased before DeleteRow, so the map never holds a
// deleted row.
void CUserVideoBranch::RemoveUploadedRow(int64_t uploadId, bool refresh) {
    const auto it = m_UploadedMap.find(uploadId);
    if (it == m_UploadedMap.end()) {
        return;
    }
    HTREELISTITEM row = it->second;
    m_UploadedMap.erase(it);
    DeleteRow(row, refresh);
    if (refresh) {
        m_host->Refresh();
    }
}

// The map is copied and emptied before any row is deleted, so nothing seen during DeleteRow still
// refers to those rows.
void CUserVideoBranch::ClearUploadedRows() {
    const auto rows = m_UploadedMap;
    m_UploadedMap.clear();
    for (const auto& [id, row] : rows) {
        DeleteRow(row, false);
    }
}

// Tips are hidden when the row is the hot one. The file command must succeed before the id leaves
// the complete list and the row is removed; on failure everything stays.
void CUserVideoBranch::DeleteUploadedItem(HTREELISTITEM row) {
    if (row == nullptr || !m_host->IsValidItem(row)) {
        return;
    }
    if (row == m_host->GetHotItem()) {
        m_host->HideTips();
    }
    const tagSystemProcessItem* record = UploadedRecord(row);
    if (record == nullptr) {
        return;
    }
    if (!SendFileCommand(record->filePath, 3)) {
        return;
    }
    const int64_t id = record->id;
    if (m_UploadCompleteList.Contains(id)) {
        m_UploadCompleteList.Remove(id);
    }
    RemoveUploadedRow(id, true);
}

// Falls back to the web page when the path is empty or the file's attributes cannot be read.
void CUserVideoBranch::PlayUploadItem(HTREELISTITEM row) {
    const tagSystemProcessItem* record = UploadedRecord(row);
    if (record == nullptr) {
        return;
    }
    if (record->filePath.empty() ||
        plat::fs::GetAttributes(record->filePath) == plat::fs::kInvalidAttributes) {
        OpenUploadWebPage(row);
        return;
    }
    m_host->PlayFile(row, record->filePath);
}

std::u16string CUserVideoBranch::BuildVideoPageUrl(const std::u16string& urlKey,
                                                   const std::u16string& userId) {
    return ::BuildVideoPageUrl(urlKey, userId, m_Hosts);
}

void CUserVideoBranch::OpenUploadWebPage(HTREELISTITEM row) {
    const tagSystemProcessItem* record = UploadedRecord(row);
    if (record == nullptr) {
        return;
    }
    const std::u16string address = BuildVideoPageUrl(record->urlKey, m_UserId);
    if (!address.empty()) {
        OpenUrlInBrowser(address, plat::ShowCommand::Show, true);
    }
}

void CUserVideoBranch::OpenMyUploadsPage() {
    const std::u16string address = BuildMyUploadsPageUrl(m_UserId, m_Hosts);
    if (!address.empty()) {
        OpenUrlInBrowser(address, plat::ShowCommand::Show, true);
    }
}

void CUserVideoBranch::CopyPlayAddress(HTREELISTITEM row) {
    const tagSystemProcessItem* record = UploadedRecord(row);
    if (record == nullptr) {
        return;
    }
    const std::u16string address = BuildVideoPageUrl(record->urlKey, m_UserId);
    if (address.empty()) {
        return;
    }
    // Counts two bytes per UTF-16 unit, plus the terminating null: a 20-character address needs 42
    // bytes.
    const size_t bytes = 2 * (address.size() + 1);
    plat::HGLOBAL memory =
        plat::GlobalAlloc(plat::GMEM_MOVEABLE | plat::GMEM_ZEROINIT | plat::GMEM_DDESHARE, bytes);
    if (memory == nullptr) {
        return;
    }
    if (void* target = plat::GlobalLock(memory)) {
        std::memcpy(target, address.c_str(), bytes);
        plat::GlobalUnlock(memory);
    }
    if (!ui::OpenClipboard(m_host->GetTreeWindow())) {
        plat::GlobalFree(memory);  // the clipboard keeps its content
        return;
    }
    ui::EmptyClipboard();
    // After a successful SetClipboardData the clipboard holds the memory; only on failure is it
    // freed here.
    if (ui::SetClipboardData(ui::CF_UNICODETEXT, memory) == nullptr) {
        plat::GlobalFree(memory);
    }
    ui::CloseClipboard();
}

// The share address is built with an empty user id, and the message is posted only when Attach
// succeeds.
void CUserVideoBranch::ShareVideo(HTREELISTITEM row) {
    const tagSystemProcessItem* record = UploadedRecord(row);
    if (record == nullptr || record->urlKey.empty()) {
        return;
    }
    const std::u16string address = ::BuildVideoPageUrl(record->urlKey, u"", m_Hosts);
    UGCSpace::CUnicodeTextMsgSender sender(1000);
    sender.SetReceiver("zorbiant");
    sender.SetText(BuildShareText(record->title, address));
    if (sender.Attach()) {
        sender.Post();
    }
}

// Needs a user id, an uploaded record and the message bus. If the message block cannot be
// allocated, nothing is posted.
void CUserVideoBranch::PostGuidePage(HTREELISTITEM row) {
    const tagSystemProcessItem* record = UploadedRecord(row);
    if (m_UserId.empty() || record == nullptr || theMessageBus == nullptr) {
        return;
    }
    const std::string address = BuildGuidePageAddress(record->id, m_UserId, m_Hosts);
    if (void* block = UGCSpace::AllocAsciiTextMessage(theMessageBus, 20484, address)) {
        theMessageBus->lpVtbl->PostMessage(theMessageBus, "zorbiant", block);
    }
}
