// The records of the control's own requests (command, key, key and value,
// setting) and the request item made from the upload dialog's choice.
#include <cstdint>

#include "mlsv/bus/leading_number.h"
#include "mlsv/bus/upload_records.h"
#include "record_fields.h"

using namespace record_fields;

// Reads a command record as WriteUploadCommand lays it out: the flags, then the key and command
// only when the main bit is set.
void ReadUploadCommand(CDataStream& stream, tagUploadCommand* record) {
    record->flags = stream.ReadInt32();
    if ((record->flags & kRecordMainFields) != 0) {
        record->key = stream.ReadText();
        record->command = stream.ReadInt32();
    }
}

void WriteUploadCommand(CDataStream& stream, const tagUploadCommand& record) {
    stream.WriteInt32(record.flags);
    if ((record.flags & kRecordMainFields) != 0) {
        stream.WriteText(record.key);
        stream.WriteInt32(record.command);
    }
}

void ReadOptionalText(CDataStream& stream, tagOptionalText* record) {
    record->flags = stream.ReadInt32();
    if ((record->flags & kRecordMainFields) != 0) {
        record->key = stream.ReadText();
    }
}

void WriteOptionalText(CDataStream& stream, const tagOptionalText& record) {
    WriteOptionalTextFields(stream, record.flags, record.key);
}

// Shared by WriteOptionalText and by the progress request sender, which writes a key without
// building a record.
void WriteOptionalTextFields(CDataStream& stream, int32_t flags, std::u16string_view key) {
    stream.WriteInt32(flags);
    if ((flags & kRecordMainFields) != 0) {
        stream.WriteText(key);
    }
}

void ReadOptionalTextValue(CDataStream& stream, tagOptionalTextValue* record) {
    record->flags = stream.ReadInt32();
    if ((record->flags & kRecordMainFields) != 0) {
        record->key = stream.ReadText();
        record->value = stream.ReadFloat();
    }
}

void WriteOptionalTextValue(CDataStream& stream, const tagOptionalTextValue& record) {
    stream.WriteInt32(record.flags);
    if ((record.flags & kRecordMainFields) != 0) {
        stream.WriteText(record.key);
        stream.WriteFloat(record.value);
    }
}

void ReadUploadSetting(CDataStream& stream, tagUploadSetting* record) {
    record->flags = stream.ReadInt32();
    if ((record->flags & kRecordMainFields) == 0) {
        return;
    }
    record->name = stream.ReadAsciiText();
    // The data is taken only when CountFits accepts the count at one byte per element; otherwise
    // data keeps whatever it held and nothing more is read.
    const int32_t count = stream.ReadInt32();
    if (CountFits(stream, count, 1)) {
        record->data.resize(static_cast<size_t>(count));
        stream.ReadBytesInto(record->data.data(), count);
    }
}

void WriteUploadSetting(CDataStream& stream, const tagUploadSetting& record) {
    stream.WriteInt32(record.flags);
    if ((record.flags & kRecordMainFields) == 0) {
        return;
    }
    stream.WriteAsciiText(record.name);
    // Data goes out only when it holds 1 to 255 bytes; otherwise the count is 0 and no bytes
    // follow, so 300 bytes arrive as an empty setting.
    const bool withData = !record.data.empty() && record.data.size() <= 255;
    const int32_t count = withData ? static_cast<int32_t>(record.data.size()) : 0;
    stream.WriteInt32(count);
    stream.WriteBytes(record.data.data(), count);
}

tagUploadRequestItem MakeUploadRequestItem(const tagUploadDialogInfo& dialog) {
    tagUploadRequestItem item;
    item.flags = kRecordMainFields | kItemOption;
    item.number = LeadingNumber(std::u16string_view(dialog.numberText));
    item.secondNumber = 0;
    item.title = dialog.title;
    item.filePath = dialog.filePath;
    // The album id keeps only its low 32 bits, so 0x100000005 becomes 5, and low halves above
    // INT32_MAX come out negative.
    item.albumId = static_cast<int32_t>(static_cast<uint32_t>(dialog.albumId));
    item.albumName = dialog.albumName;
    item.statusBits = 1;
    item.textA = dialog.text4;
    item.value = dialog.value;
    item.textB = dialog.text5;
    item.textC = dialog.text6;
    item.textD = dialog.text7;
    // Any nonzero dialog option becomes 2 in the item.
    item.option = dialog.option != 0 ? 2 : 0;
    // The length counts 44 fixed bytes plus two per UTF-16 unit of the eight texts. A 5-unit title
    // and a 10-unit path with the rest empty give 44 + 30 = 74. The length is capped at INT32_MAX,
    // and the add sender sizes its scratch buffer from it.
    const int64_t characters = static_cast<int64_t>(item.text0.size()) + item.title.size() +
                               item.filePath.size() + item.albumName.size() + item.textA.size() +
                               item.textB.size() + item.textC.size() + item.textD.size();
    const int64_t length = 44 + 2 * characters;
    item.length = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
    return item;
}

CDataStream PayloadStream(const uint8_t* payload, int32_t length) {
    // The stream is only read, so the buffer is never written through.
    return CDataStream(const_cast<uint8_t*>(payload), length);
}
