// The user-video records that travel as data-stream payloads (subtype 6) on
// the message bus, with their readers and writers over CDataStream.
//
// Wire rules. Fields follow each other without gaps, little-endian; texts
// are UTF-16 with a zero unit, ASCII texts bytes with a zero byte. Most
// records begin with a flag word: bit 0 says the main fields follow, and a
// record whose bit 0 is clear is the flag word alone (further bits count
// only with bit 0). Windowed records (the dialog record, a file entry's
// first part, a request item) begin with a length L and are read from a
// window of their own: the outer cursor passes the window at once, and a
// window that does not fit fails the outer stream and leaves the record as
// constructed.
//
// Readers never report an error: every field is stored as read (a failed
// read gives 0 or empty), and the fields a decoding does not reach keep
// their constructed values. The payloads come from other modules, so every
// count is checked against the bytes left before anything is allocated; a
// count that cannot fit, a negative count and a negative L fail the stream
// ("does not fit"). Writers write everything or, where a field does not
// fit, fail the stream; they compute every L themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mls/io/data_stream.h"

// Flag-word bits.
inline constexpr int32_t kRecordMainFields = 0x1;  // every record
inline constexpr int32_t kEntryUrlKey = 0x2;       // a file entry's first part
inline constexpr int32_t kItemOption = 0x4;        // a request item

// The upload dialog's choice of a file: the whole payload of "clipsender"
// type 0. Windowed, with L counting itself.
struct tagUploadDialogInfo {
    int32_t length = 0;
    int32_t flags = 1;
    std::u16string title;
    std::u16string filePath;  // the upload's key
    int64_t albumId = 0;
    std::u16string albumName;
    std::u16string text4;
    std::u16string text5;
    std::u16string text6;
    std::u16string text7;
    int32_t number = 0;
    std::u16string numberText;  // decimal digits
    int64_t fileSize = 0;
    int32_t value = 0;
    int32_t option = 0;
};

// An upload's state: "clipsender" type 1. State 0 is no failure; otherwise
// the message is the reason the upload failed.
struct tagUploadState {
    int32_t flags = 1;
    std::u16string key;  // the file path
    int32_t state = 0;
    std::u16string message;
    std::u16string text3;
};

// The result of an upload command: "orvclipcore" type 2 and the reply to
// type 3.
struct tagUploadCommandResult {
    int32_t flags = 1;
    std::u16string key;
    int32_t resultCode = 0;
    std::u16string message;
};

// An upload's progress: "orvclipcore" type 6 and the reply to type 5.
struct tagUploadProgress {
    int32_t flags = 1;
    std::u16string key;
    int64_t uploadId = 0;
    float progress = 0;
    int64_t uploadedBytes = 0;
    int64_t fileSize = 0;
    std::u16string textA;
    int32_t failed = 0;  // non-zero: the upload failed
    std::u16string failureMessage;
    std::u16string textC;
};

// One file of an add-upload request, and the second part of a file entry.
// L counts the bytes after L, the option's four included; the reader takes
// L - 4 bytes as the window for the flag word and the bit 0 fields and
// reads the option (bit 2) from the outer stream after it. L of 4 or less
// ends the item.
struct tagUploadRequestItem {
    int32_t length = 0;
    int32_t flags = 1;
    int32_t number = 0;
    int32_t secondNumber = 0;
    std::u16string text0;
    std::u16string title;
    std::u16string filePath;
    int32_t albumId = 0;
    std::u16string albumName;
    int32_t statusBits = 0;
    std::u16string textA;
    int32_t value = 0;
    std::u16string textB;
    std::u16string textC;
    std::u16string textD;
    int32_t option = 0;
};

// One upload as the user-video client lists it: a windowed first part (L
// counts itself; L of 4 or less ends the part with no error) followed by a
// request item.
struct tagUploadFileEntry {
    static constexpr int kShortBlockSize = 23;
    static constexpr size_t kUrlKeyLength = 259;

    int32_t length = 0;
    int32_t flags = 3;
    int64_t uploadId = 0;
    int64_t value = 0;
    // The wire's block keeps its first 23 bytes here; the rest is skipped.
    uint8_t shortBlockLength = 0;
    uint8_t shortBlock[kShortBlockSize] = {};
    int32_t word = 0;
    uint16_t smallValue = 0;
    int64_t fileSize = 0;
    int64_t uploadedBytes = 0;
    int32_t values[2] = {};
    std::vector<int32_t> numbers;
    std::vector<uint8_t> bytes;
    // Bit 1: at most 259 characters, set only from a non-empty text.
    std::u16string urlKey;
    tagUploadRequestItem item;

    // Complete when the size is above 0 and the uploaded bytes reach it.
    bool IsComplete() const { return fileSize > 0 && uploadedBytes >= fileSize; }
};

// The client's whole upload list: "orvclipcore" type 8. Decoding stops after
// the first entry that fails; the entries after it stay as constructed.
struct tagUploadFileList {
    int32_t firstWord = 0;
    int32_t flags = 1;
    int32_t thirdWord = 0;
    int32_t count = 0;  // as read; the writer counts the entries
    // `count` entries when they could be taken, else none.
    std::vector<tagUploadFileEntry> entries;
};

// The add-upload request: type 1.
struct tagUploadRequestList {
    int32_t flags = 0;
    uint16_t count = 0;  // as read; the writer counts the items
    std::vector<tagUploadRequestItem> items;
};

// An upload command: type 3.
struct tagUploadCommand {
    int32_t flags = 0;
    std::u16string key;
    int32_t command = 0;
};

// A key alone: types 5 and 16.
struct tagOptionalText {
    int32_t flags = 0;
    std::u16string key;
};

// The reply to type 16: a key and a value (0.0 when missing).
struct tagOptionalTextValue {
    int32_t flags = 0;
    std::u16string key;
    float value = 0;
};

// An upload setting: type 32. The data travel when they are 1 to 255 bytes;
// otherwise the count is 0 and no data follow.
struct tagUploadSetting {
    int32_t flags = 0;
    std::string name;
    std::vector<uint8_t> data;
};

void ReadUploadDialogInfo(CDataStream& stream, tagUploadDialogInfo* record);
void WriteUploadDialogInfo(CDataStream& stream, const tagUploadDialogInfo& record);
void ReadUploadState(CDataStream& stream, tagUploadState* record);
void WriteUploadState(CDataStream& stream, const tagUploadState& record);
void ReadUploadCommandResult(CDataStream& stream, tagUploadCommandResult* record);
void WriteUploadCommandResult(CDataStream& stream, const tagUploadCommandResult& record);
void ReadUploadProgress(CDataStream& stream, tagUploadProgress* record);
void WriteUploadProgress(CDataStream& stream, const tagUploadProgress& record);
void ReadUploadRequestItem(CDataStream& stream, tagUploadRequestItem* record);
void WriteUploadRequestItem(CDataStream& stream, const tagUploadRequestItem& record);
void ReadUploadFileEntry(CDataStream& stream, tagUploadFileEntry* record);
void WriteUploadFileEntry(CDataStream& stream, const tagUploadFileEntry& record);
void ReadUploadFileList(CDataStream& stream, tagUploadFileList* record);
void WriteUploadFileList(CDataStream& stream, const tagUploadFileList& record);
void ReadUploadRequestList(CDataStream& stream, tagUploadRequestList* record);
void WriteUploadRequestList(CDataStream& stream, const tagUploadRequestList& record);
void ReadUploadCommand(CDataStream& stream, tagUploadCommand* record);
void WriteUploadCommand(CDataStream& stream, const tagUploadCommand& record);
void ReadOptionalText(CDataStream& stream, tagOptionalText* record);
void WriteOptionalText(CDataStream& stream, const tagOptionalText& record);
// The same fields from a key the caller keeps, without a record to copy it into.
void WriteOptionalTextFields(CDataStream& stream, int32_t flags, std::u16string_view key);
void ReadOptionalTextValue(CDataStream& stream, tagOptionalTextValue* record);
void WriteOptionalTextValue(CDataStream& stream, const tagOptionalTextValue& record);
void ReadUploadSetting(CDataStream& stream, tagUploadSetting* record);
void WriteUploadSetting(CDataStream& stream, const tagUploadSetting& record);

// The item of an add-upload request for the file the dialog chose: flag
// word 5, status bits 1, the dialog's texts and values, the number parsed
// from its number text, option 2 when the dialog's option is set, and L =
// 44 + 2 x the characters of the item's eight texts.
tagUploadRequestItem MakeUploadRequestItem(const tagUploadDialogInfo& dialog);

// A stream over a received payload, for reading only.
CDataStream PayloadStream(const uint8_t* payload, int32_t length);

// The bytes `write` makes of `record`, within `capacity`.
template <class Record>
std::vector<uint8_t> EncodeRecord(void (*write)(CDataStream&, const Record&), const Record& record,
                                  size_t capacity = 1 << 16) {
    std::vector<uint8_t> bytes(capacity);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()));
    write(stream, record);
    bytes.resize(bytes.size() - static_cast<size_t>(stream.GetRemaining()));
    return bytes;
}
