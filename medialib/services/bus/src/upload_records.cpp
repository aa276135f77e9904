// The records that the upload dialog and the user-video client send about
// single uploads: the dialog's choice, a state, a command result, progress.
#include <algorithm>

#include "mlsv/bus/upload_records.h"
#include "record_fields.h"

using namespace record_fields;

namespace {

// Counts the bytes that WriteUploadDialogInfo puts out for the main fields, in the same order.
// Each text adds its TextBytes, and the fixed numbers are the numeric widths: 8 for albumId, 4 for
// number, 8 for fileSize and 4 each for value and option. Adding, dropping or reordering a field
// in the writer must be matched here, or the written length no longer covers the bytes that follow
// it.
int64_t DialogFieldBytes(const tagUploadDialogInfo& r) {
    return TextBytes(r.title) + TextBytes(r.filePath) + 8 + TextBytes(r.albumName) +
           TextBytes(r.text4) + TextBytes(r.text5) + TextBytes(r.text6) + TextBytes(r.text7) + 4 +
           TextBytes(r.numberText) + 8 + 4 + 4;
}

}  // namespace

// The dialog record is framed by a leading 32-bit length, unlike the other records here. That
// length counts itself, the flags and the fields. Flags and fields are read from a window of
// length minus 4 bytes, so a written length of 8 with no main fields gives a 4-byte window holding
// only the flags.
void ReadUploadDialogInfo(CDataStream& stream, tagUploadDialogInfo* record) {
    record->length = stream.ReadInt32();
    // A stream that has already failed, or a length of 0, leaves every field of the record as it
    // was, flags included.
    if (!stream.IsOk() || record->length == 0) {
        return;
    }
    // A negative length cannot frame anything, so the stream is marked failed rather than read on.
    if (record->length < 0) {
        stream.MarkFailed();
        return;
    }
    // L of 1 to 4 leaves an empty window, whose flag word cannot be read.
    CDataStream window = stream.TakeWindow(std::max(record->length - 4, 0));
    // If taking the window failed the outer stream, nothing is read into the record.
    if (!stream.IsOk()) {
        return;
    }
    record->flags = window.ReadInt32();
    // The main fields are read only when the flag bit is set, in exactly the order
    // WriteUploadDialogInfo writes them.
    if ((record->flags & kRecordMainFields) != 0) {
        record->title = window.ReadText();
        record->filePath = window.ReadText();
        record->albumId = window.ReadInt64();
        record->albumName = window.ReadText();
        record->text4 = window.ReadText();
        record->text5 = window.ReadText();
        record->text6 = window.ReadText();
        record->text7 = window.ReadText();
        record->number = window.ReadInt32();
        record->numberText = window.ReadText();
        record->fileSize = window.ReadInt64();
        record->value = window.ReadInt32();
        record->option = window.ReadInt32();
    }
    CloseWindow(stream, window);
}

void WriteUploadDialogInfo(CDataStream& stream, const tagUploadDialogInfo& record) {
    const bool main = (record.flags & kRecordMainFields) != 0;
    // The length is 4 for itself, 4 for the flags, and the main fields when present, so with no
    // main fields it is 8. When WriteLength reports failure, neither flags nor fields are written.
    if (!WriteLength(stream, 8 + (main ? DialogFieldBytes(record) : 0))) {
        return;
    }
    stream.WriteInt32(record.flags);
    if (main) {
        stream.WriteText(record.title);
        stream.WriteText(record.filePath);
        stream.WriteInt64(record.albumId);
        stream.WriteText(record.albumName);
        stream.WriteText(record.text4);
        stream.WriteText(record.text5);
        stream.WriteText(record.text6);
        stream.WriteText(record.text7);
        stream.WriteInt32(record.number);
        stream.WriteText(record.numberText);
        stream.WriteInt64(record.fileSize);
        stream.WriteInt32(record.value);
        stream.WriteInt32(record.option);
    }
}

// The state, command-result and progress records have no length word. The flags come first, and
// when the main bit is set the fields follow directly, so the reader and writer of each must list
// the same fields in the same order.
void ReadUploadState(CDataStream& stream, tagUploadState* record) {
    record->flags = stream.ReadInt32();
    if ((record->flags & kRecordMainFields) != 0) {
        record->key = stream.ReadText();
        record->state = stream.ReadInt32();
        record->message = stream.ReadText();
        record->text3 = stream.ReadText();
    }
}

void WriteUploadState(CDataStream& stream, const tagUploadState& record) {
    stream.WriteInt32(record.flags);
    if ((record.flags & kRecordMainFields) != 0) {
        stream.WriteText(record.key);
        stream.WriteInt32(record.state);
        stream.WriteText(record.message);
        stream.WriteText(record.text3);
    }
}

void ReadUploadCommandResult(CDataStream& stream, tagUploadCommandResult* record) {
    record->flags = stream.ReadInt32();
    if ((record->flags & kRecordMainFields) != 0) {
        stream.ReadText(&record->key);
        record->resultCode = stream.ReadInt32();
        stream.ReadText(&record->message);
    }
}

void WriteUploadCommandResult(CDataStream& stream, const tagUploadCommandResult& record) {
    stream.WriteInt32(record.flags);
    if ((record.flags & kRecordMainFields) != 0) {
        stream.WriteText(record.key);
        stream.WriteInt32(record.resultCode);
        stream.WriteText(record.message);
    }
}

void ReadUploadProgress(CDataStream& stream, tagUploadProgress* record) {
    record->flags = stream.ReadInt32();
    if ((record->flags & kRecordMainFields) != 0) {
        // Texts are read into the record's own strings, so a record that
        // takes many replies in turn keeps their storage.
        stream.ReadText(&record->key);
        record->uploadId = stream.ReadInt64();
        record->progress = stream.ReadFloat();
        record->uploadedBytes = stream.ReadInt64();
        record->fileSize = stream.ReadInt64();
        stream.ReadText(&record->textA);
        record->failed = stream.ReadInt32();
        stream.ReadText(&record->failureMessage);
        stream.ReadText(&record->textC);
    }
}

void WriteUploadProgress(CDataStream& stream, const tagUploadProgress& record) {
    stream.WriteInt32(record.flags);
    if ((record.flags & kRecordMainFields) != 0) {
        stream.WriteText(record.key);
        stream.WriteInt64(record.uploadId);
        stream.WriteFloat(record.progress);
        stream.WriteInt64(record.uploadedBytes);
        stream.WriteInt64(record.fileSize);
        stream.WriteText(record.textA);
        stream.WriteInt32(record.failed);
        stream.WriteText(record.failureMessage);
        stream.WriteText(record.textC);
    }
}
