// The user-video client's upload list: request items, file entries and the
// list that holds them.
#include <algorithm>

#include "mlsv/bus/upload_records.h"
#include "record_fields.h"

using namespace record_fields;

namespace {

// The least an entry takes on the wire: a first part and an item that end
// at their lengths.
constexpr int kMinEntryBytes = 8;
// A request item is at least its length word; this is the per-item minimum that a request list's
// count is checked against.
constexpr int kMinItemBytes = 4;

// The bit 0 fields: number to text D.
int64_t ItemFieldBytes(const tagUploadRequestItem& r) {
    // There are five int32 fields (20 bytes) and eight texts of 2 × (n + 1) bytes each. With every
    // text empty that comes to 36, so the writer's L is 4 + 36 + 4 = 44.
    return 4 + 4 + TextBytes(r.text0) + TextBytes(r.title) + TextBytes(r.filePath) + 4 +
           TextBytes(r.albumName) + 4 + TextBytes(r.textA) + 4 + TextBytes(r.textB) +
           TextBytes(r.textC) + TextBytes(r.textD);
}

// The clamp keeps the writer within the 23-byte buffer, whatever shortBlockLength holds.
uint8_t ShortBlockLength(const tagUploadFileEntry& r) {
    return std::min<uint8_t>(r.shortBlockLength, tagUploadFileEntry::kShortBlockSize);
}

// The fixed part is 55 bytes (two int64, the count byte, word, smallValue, two int64, two values
// and the two counts), plus the short block, 4 per number and the bytes. An entry with none of
// these gives 55 and L = 8 + 55 = 63.
int64_t EntryFieldBytes(const tagUploadFileEntry& r) {
    return 8 + 8 + 1 + ShortBlockLength(r) + 4 + 2 + 8 + 8 + 4 + 4 + 4 +
           4 * static_cast<int64_t>(r.numbers.size()) + 4 + static_cast<int64_t>(r.bytes.size());
}

void ReadShortBlock(CDataStream& window, tagUploadFileEntry* record) {
    const uint8_t count = window.ReadUInt8();
    if (!window.IsOk()) {
        return;
    }
    // The count is checked against the window before anything is read; on failure shortBlockLength
    // keeps its old value.
    if (count > window.GetRemaining()) {
        window.MarkFailed();
        return;
    }
    const uint8_t kept = std::min<uint8_t>(count, tagUploadFileEntry::kShortBlockSize);
    window.ReadBytesInto(record->shortBlock, kept);
    // At most 23 bytes are kept and the rest are passed over; a count of 30 keeps 23 and skips 7.
    window.Skip(count - kept);
    record->shortBlockLength = kept;
}

void ReadEntryFields(CDataStream& window, tagUploadFileEntry* record) {
    record->uploadId = window.ReadInt64();
    record->value = window.ReadInt64();
    ReadShortBlock(window, record);
    record->word = window.ReadInt32();
    record->smallValue = window.ReadUInt16();
    record->fileSize = window.ReadInt64();
    record->uploadedBytes = window.ReadInt64();
    record->values[0] = window.ReadInt32();
    record->values[1] = window.ReadInt32();
    const int32_t numbers = window.ReadInt32();
    // Each number takes 4 bytes, so a count the window cannot hold fails the window before any
    // resize.
    if (CountFits(window, numbers, 4)) {
        record->numbers.resize(static_cast<size_t>(numbers));
        for (int32_t& number : record->numbers) {
            number = window.ReadInt32();
        }
    }
    const int32_t bytes = window.ReadInt32();
    if (CountFits(window, bytes, 1)) {
        record->bytes.resize(static_cast<size_t>(bytes));
        window.ReadBytesInto(record->bytes.data(), bytes);
    }
    // The key is read only with bit 1 set. An empty text or a failed read leaves urlKey as it was,
    // and a longer key keeps its first 259 characters.
    if ((record->flags & kEntryUrlKey) != 0) {
        std::u16string key = window.ReadText();
        if (window.IsOk() && !key.empty()) {
            key.resize(std::min(key.size(), tagUploadFileEntry::kUrlKeyLength));
            record->urlKey = std::move(key);
        }
    }
}

// Reads the length of a part that ends at a length of 4 or less, and the
// window of its other L - 4 bytes; false when nothing more is to be read.
bool OpenWindow(CDataStream& stream, int32_t* length, CDataStream* window) {
    *length = stream.ReadInt32();
    // A negative length fails the outer stream, while a failed read leaves it failed.
    if (!stream.IsOk() || *length < 0) {
        stream.MarkFailed();
        return false;
    }
    // An L of 4 or less is only the length word itself: the part ends with no window and no error.
    if (*length <= 4) {
        return false;
    }
    *window = stream.TakeWindow(*length - 4);
    return stream.IsOk();
}

// The first part of an entry.
void ReadEntryFirstPart(CDataStream& stream, tagUploadFileEntry* record) {
    // This is an empty placeholder until OpenWindow gives the real window.
    CDataStream window(nullptr, 0);
    if (!OpenWindow(stream, &record->length, &window)) {
        return;
    }
    record->flags = window.ReadInt32();
    if ((record->flags & kRecordMainFields) != 0) {
        ReadEntryFields(window, record);
    }
    // A failure inside the window fails the outer stream, which then stops the list reader.
    CloseWindow(stream, window);
}

}  // namespace

// With empty texts, an L of 44 gives a 40-byte window: 4 bytes of flags and 36 of fields. The
// option's four bytes come after the window.
void ReadUploadRequestItem(CDataStream& stream, tagUploadRequestItem* record) {
    CDataStream window(nullptr, 0);
    if (!OpenWindow(stream, &record->length, &window)) {
        return;
    }
    record->flags = window.ReadInt32();
    const bool main = (record->flags & kRecordMainFields) != 0;
    if (main) {
        record->number = window.ReadInt32();
        record->secondNumber = window.ReadInt32();
        record->text0 = window.ReadText();
        record->title = window.ReadText();
        record->filePath = window.ReadText();
        record->albumId = window.ReadInt32();
        record->albumName = window.ReadText();
        record->statusBits = window.ReadInt32();
        record->textA = window.ReadText();
        record->value = window.ReadInt32();
        record->textB = window.ReadText();
        record->textC = window.ReadText();
        record->textD = window.ReadText();
    }
    CloseWindow(stream, window);
    // The option comes after CloseWindow because it lies in the outer stream, and it is read only
    // when both bit 0 and bit 2 are set.
    if (main && (record->flags & kItemOption) != 0) {
        record->option = stream.ReadInt32();
    }
}

// A record without bit 0 still gets an L of 8, whose 4-byte window holds just the flag word.
void WriteUploadRequestItem(CDataStream& stream, const tagUploadRequestItem& record) {
    const bool main = (record.flags & kRecordMainFields) != 0;
    // L counts the option's four bytes whether or not they follow, so that
    // the reader's window of L - 4 bytes is the flag word and the fields.
    if (!WriteLength(stream, 4 + (main ? ItemFieldBytes(record) : 0) + 4)) {
        return;
    }
    stream.WriteInt32(record.flags);
    // Without bit 0 the option is not written even when bit 2 is set, which matches the reader.
    if (!main) {
        return;
    }
    stream.WriteInt32(record.number);
    stream.WriteInt32(record.secondNumber);
    stream.WriteText(record.text0);
    stream.WriteText(record.title);
    stream.WriteText(record.filePath);
    stream.WriteInt32(record.albumId);
    stream.WriteText(record.albumName);
    stream.WriteInt32(record.statusBits);
    stream.WriteText(record.textA);
    stream.WriteInt32(record.value);
    stream.WriteText(record.textB);
    stream.WriteText(record.textC);
    stream.WriteText(record.textD);
    if ((record.flags & kItemOption) != 0) {
        stream.WriteInt32(record.option);
    }
}

// The item is read even when the first part ended at a short L.
void ReadUploadFileEntry(CDataStream& stream, tagUploadFileEntry* record) {
    ReadEntryFirstPart(stream, record);
    ReadUploadRequestItem(stream, &record->item);
}

void WriteUploadFileEntry(CDataStream& stream, const tagUploadFileEntry& record) {
    const bool main = (record.flags & kRecordMainFields) != 0;
    // The key travels only when both bit 0 and bit 1 are set. An empty key goes as a lone
    // terminator, and the reader then leaves its own key unchanged.
    const bool urlKey = main && (record.flags & kEntryUrlKey) != 0;
    const std::u16string key =
        record.urlKey.substr(0, std::min(record.urlKey.size(), tagUploadFileEntry::kUrlKeyLength));
    // For example, 8 + 55 + 6 for the key "ab" gives an L of 69.
    const int64_t length = 8 + (main ? EntryFieldBytes(record) : 0) + (urlKey ? TextBytes(key) : 0);
    if (!WriteLength(stream, length)) {
        return;
    }
    stream.WriteInt32(record.flags);
    if (main) {
        stream.WriteInt64(record.uploadId);
        stream.WriteInt64(record.value);
        const uint8_t count = ShortBlockLength(record);
        stream.WriteUInt8(count);
        stream.WriteBytes(record.shortBlock, count);
        stream.WriteInt32(record.word);
        stream.WriteUInt16(record.smallValue);
        stream.WriteInt64(record.fileSize);
        stream.WriteInt64(record.uploadedBytes);
        stream.WriteInt32(record.values[0]);
        stream.WriteInt32(record.values[1]);
        stream.WriteInt32(static_cast<int32_t>(record.numbers.size()));
        for (int32_t number : record.numbers) {
            stream.WriteInt32(number);
        }
        stream.WriteInt32(static_cast<int32_t>(record.bytes.size()));
        stream.WriteBytes(record.bytes.data(), static_cast<int>(record.bytes.size()));
        if (urlKey) {
            stream.WriteText(key);
        }
    }
    WriteUploadRequestItem(stream, record.item);
}

// The first two words are always read, and the rest only with bit 0.
void ReadUploadFileList(CDataStream& stream, tagUploadFileList* record) {
    record->firstWord = stream.ReadInt32();
    record->flags = stream.ReadInt32();
    if ((record->flags & kRecordMainFields) == 0) {
        return;
    }
    record->thirdWord = stream.ReadInt32();
    record->count = stream.ReadInt32();
    // Every entry takes at least 8 bytes, so a count of 3 with 20 bytes left (20 / 8 = 2) fails
    // and leaves the entries empty.
    if (!CountFits(stream, record->count, kMinEntryBytes)) {
        return;
    }
    // The entries are constructed first (flags 3), so those after a failed entry keep those
    // values.
    record->entries.resize(static_cast<size_t>(record->count));
    for (tagUploadFileEntry& entry : record->entries) {
        ReadUploadFileEntry(stream, &entry);
        if (!stream.IsOk()) {
            break;
        }
    }
}

void WriteUploadFileList(CDataStream& stream, const tagUploadFileList& record) {
    stream.WriteInt32(record.firstWord);
    stream.WriteInt32(record.flags);
    if ((record.flags & kRecordMainFields) == 0) {
        return;
    }
    stream.WriteInt32(record.thirdWord);
    // The count written is the number of entries, whatever `count` holds.
    stream.WriteInt32(static_cast<int32_t>(record.entries.size()));
    for (const tagUploadFileEntry& entry : record.entries) {
        WriteUploadFileEntry(stream, entry);
    }
}

// The request list of type 1 lives here because it holds request items.
void ReadUploadRequestList(CDataStream& stream, tagUploadRequestList* record) {
    record->flags = stream.ReadInt32();
    if ((record->flags & kRecordMainFields) == 0) {
        return;
    }
    // A uint16 count is never negative; it only has to fit at 4 bytes per item.
    record->count = stream.ReadUInt16();
    if (!CountFits(stream, record->count, kMinItemBytes)) {
        return;
    }
    record->items.resize(record->count);
    for (tagUploadRequestItem& item : record->items) {
        ReadUploadRequestItem(stream, &item);
        if (!stream.IsOk()) {
            break;
        }
    }
}

void WriteUploadRequestList(CDataStream& stream, const tagUploadRequestList& record) {
    stream.WriteInt32(record.flags);
    if ((record.flags & kRecordMainFields) == 0) {
        return;
    }
    // At most 65535 items are written, and any beyond that are dropped.
    const uint16_t count = static_cast<uint16_t>(std::min<size_t>(record.items.size(), UINT16_MAX));
    stream.WriteUInt16(count);
    for (uint16_t i = 0; i < count; ++i) {
        WriteUploadRequestItem(stream, record.items[i]);
    }
}
