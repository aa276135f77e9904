// Every bus record by a number, with a sample of it and its fields in wire
// order as texts: the tests' round trips, prefix decodings and seed files
// use it, and the payload fuzz target picks its reader by the same number.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mlsv/bus/upload_records.h"

namespace record_kinds {

using Fields = std::vector<std::string>;

// Bytes written by hand, for payloads no writer makes.
inline void PutInt32(std::vector<uint8_t>& bytes, int32_t value) {
    // Writes the value little-endian, casting to unsigned first so that shifting a negative value
    // is defined. -1 gives FF FF FF FF, and 0x7F gives 7F 00 00 00.
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    }
}

// Writes UTF-16 units low byte first and then a two-byte zero unit. u"k" becomes 6B 00 00 00, and
// an empty text becomes just 00 00.
inline void PutText(std::vector<uint8_t>& bytes, const std::u16string& text) {
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    bytes.insert(bytes.end(), 2, 0);
}

// Lower-case hex, as buspeer's scripts take payloads.
inline std::string Hex(const std::vector<uint8_t>& bytes) {
    // Each byte becomes two digits, high nibble first, so 0xAB gives "ab".
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0xF];
    }
    return hex;
}

inline std::string Text(const std::u16string& text) {
    std::string out = "\"";
    for (char16_t c : text) {
        out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(c);
    }
    return out + "\"";
}

// Field names mark the flag words, whose failed read gives 0 rather than
// the constructed value, and the lengths, which the writers compute.
inline void Add(Fields& f, const char* name, const std::string& value) {
    // Tests compare these "name=value" strings whole. They look for "flags=0" and the "L=" prefix,
    // so those two names must not change.
    f.push_back(std::string(name) + "=" + value);
}
inline void Add(Fields& f, const char* name, int64_t value) {
    Add(f, name, std::to_string(value));
}
inline void Add(Fields& f, const char* name, const std::u16string& value) {
    Add(f, name, Text(value));
}

// The fields are listed in the order the reader consumes them. The prefix test needs the intact
// fields to grow from the front as the cut moves forward.
inline void ItemFields(Fields& f, const tagUploadRequestItem& r) {
    Add(f, "L", r.length);
    Add(f, "flags", r.flags);
    Add(f, "number", r.number);
    Add(f, "secondNumber", r.secondNumber);
    Add(f, "text0", r.text0);
    Add(f, "title", r.title);
    Add(f, "filePath", r.filePath);
    Add(f, "albumId", r.albumId);
    Add(f, "albumName", r.albumName);
    Add(f, "statusBits", r.statusBits);
    Add(f, "textA", r.textA);
    Add(f, "value", r.value);
    Add(f, "textB", r.textB);
    Add(f, "textC", r.textC);
    Add(f, "textD", r.textD);
    Add(f, "option", r.option);
}

inline void EntryFields(Fields& f, const tagUploadFileEntry& r) {
    Add(f, "L", r.length);
    Add(f, "flags", r.flags);
    Add(f, "uploadId", r.uploadId);
    Add(f, "value", r.value);
    // Only the first shortBlockLength bytes are shown, so bytes past the length never affect a
    // comparison.
    Add(f, "shortBlock",
        std::string(reinterpret_cast<const char*>(r.shortBlock), r.shortBlockLength));
    Add(f, "word", r.word);
    Add(f, "smallValue", r.smallValue);
    Add(f, "fileSize", r.fileSize);
    Add(f, "uploadedBytes", r.uploadedBytes);
    Add(f, "values0", r.values[0]);
    Add(f, "values1", r.values[1]);
    // Each number is followed by a comma: {1, 2, 3} gives "1,2,3,", and an empty array gives an
    // empty string.
    std::string numbers;
    for (int32_t n : r.numbers) {
        numbers += std::to_string(n) + ",";
    }
    Add(f, "numbers", numbers);
    Add(f, "bytes", std::string(r.bytes.begin(), r.bytes.end()));
    Add(f, "urlKey", r.urlKey);
    // The item's fields follow the entry's own in the same flat list, so a cut inside the item
    // still counts as fields of the entry.
    ItemFields(f, r.item);
}

// Records that are not lists ignore the size_t. It exists only so MakeKind can call every FieldsOf
// with the same two arguments.
inline Fields FieldsOf(const tagUploadDialogInfo& r, size_t) {
    Fields f;
    Add(f, "L", r.length);
    Add(f, "flags", r.flags);
    Add(f, "title", r.title);
    Add(f, "filePath", r.filePath);
    Add(f, "albumId", r.albumId);
    Add(f, "albumName", r.albumName);
    Add(f, "text4", r.text4);
    Add(f, "text5", r.text5);
    Add(f, "text6", r.text6);
    Add(f, "text7", r.text7);
    Add(f, "number", r.number);
    Add(f, "numberText", r.numberText);
    Add(f, "fileSize", r.fileSize);
    Add(f, "value", r.value);
    Add(f, "option", r.option);
    return f;
}

inline Fields FieldsOf(const tagUploadState& r, size_t) {
    Fields f;
    Add(f, "flags", r.flags);
    Add(f, "key", r.key);
    Add(f, "state", r.state);
    Add(f, "message", r.message);
    Add(f, "text3", r.text3);
    return f;
}

inline Fields FieldsOf(const tagUploadCommandResult& r, size_t) {
    Fields f;
    Add(f, "flags", r.flags);
    Add(f, "key", r.key);
    Add(f, "resultCode", r.resultCode);
    Add(f, "message", r.message);
    return f;
}

inline Fields FieldsOf(const tagUploadProgress& r, size_t) {
    Fields f;
    Add(f, "flags", r.flags);
    Add(f, "key", r.key);
    Add(f, "uploadId", r.uploadId);
    // std::to_string prints six decimals, so 0.5f shows as "0.500000".
    Add(f, "progress", std::to_string(r.progress));
    Add(f, "uploadedBytes", r.uploadedBytes);
    Add(f, "fileSize", r.fileSize);
    Add(f, "textA", r.textA);
    Add(f, "failed", r.failed);
    Add(f, "failureMessage", r.failureMessage);
    Add(f, "textC", r.textC);
    return f;
}

inline Fields FieldsOf(const tagUploadRequestItem& r, size_t) {
    Fields f;
    ItemFields(f, r);
    return f;
}

inline Fields FieldsOf(const tagUploadFileEntry& r, size_t) {
    Fields f;
    EntryFields(f, r);
    return f;
}

// Lists show `slots` entries (those not made or not reached as
// constructed), or with kDecodedEntries those they hold.
inline constexpr size_t kDecodedEntries = SIZE_MAX;

// With a fixed `slots`, missing entries are shown default-constructed and extra entries are left
// out. Decoded and constructed lists then have equally many fields, which the prefix test asserts.
inline Fields FieldsOf(const tagUploadFileList& r, size_t slots) {
    if (slots == kDecodedEntries) {
        slots = r.entries.size();
    }
    Fields f;
    Add(f, "firstWord", r.firstWord);
    Add(f, "flags", r.flags);
    Add(f, "thirdWord", r.thirdWord);
    Add(f, "count", r.count);
    for (size_t i = 0; i < slots; ++i) {
        EntryFields(f, i < r.entries.size() ? r.entries[i] : tagUploadFileEntry{});
    }
    return f;
}

// Pads or trims to `slots` in the same way as the file list, here with request items.
inline Fields FieldsOf(const tagUploadRequestList& r, size_t slots) {
    if (slots == kDecodedEntries) {
        slots = r.items.size();
    }
    Fields f;
    Add(f, "flags", r.flags);
    Add(f, "count", r.count);
    for (size_t i = 0; i < slots; ++i) {
        ItemFields(f, i < r.items.size() ? r.items[i] : tagUploadRequestItem{});
    }
    return f;
}

inline Fields FieldsOf(const tagUploadCommand& r, size_t) {
    Fields f;
    Add(f, "flags", r.flags);
    Add(f, "key", r.key);
    Add(f, "command", r.command);
    return f;
}

inline Fields FieldsOf(const tagOptionalText& r, size_t) {
    Fields f;
    Add(f, "flags", r.flags);
    Add(f, "key", r.key);
    return f;
}

inline Fields FieldsOf(const tagOptionalTextValue& r, size_t) {
    Fields f;
    Add(f, "flags", r.flags);
    Add(f, "key", r.key);
    Add(f, "value", std::to_string(r.value));
    return f;
}

inline Fields FieldsOf(const tagUploadSetting& r, size_t) {
    Fields f;
    Add(f, "flags", r.flags);
    Add(f, "name", r.name);
    // The data may hold zero bytes, as the sample's {0, 2, 0, 0} does. The std::string keeps them,
    // so they are compared too.
    Add(f, "data", std::string(r.data.begin(), r.data.end()));
    return f;
}

// Samples: every field set, texts with a character beyond ASCII.
inline tagUploadRequestItem SampleItem(int seed) {
    // number is 11 + seed, so seed 1 gives 12. The path digit is '0' + seed, which is a digit only
    // for seeds 0 to 9.
    tagUploadRequestItem r;
    r.flags = kRecordMainFields | kItemOption;
    r.number = 11 + seed;
    r.secondNumber = -12;
    r.text0 = u"t0";
    r.title = u"Title \u4e2d";
    r.filePath =
        u"C:\\Videos\\clip" + std::u16string(1, static_cast<char16_t>(u'0' + seed)) + u".mp4";
    r.albumId = 77;
    r.albumName = u"Album";
    // 1 << 17 is 131072, a bit beyond the low 16.
    r.statusBits = 1 << 17;
    r.textA = u"tag a";
    r.value = 5;
    r.textB = u"b";
    r.textC = u"c";
    r.textD = u"description";
    r.option = 2;
    return r;
}

inline tagUploadFileEntry SampleEntry(int seed) {
    tagUploadFileEntry r;
    r.flags = kRecordMainFields | kEntryUrlKey;
    // uploadId and fileSize are both beyond 32 bits, so the round trip covers all 64 bits of each.
    r.uploadId = 900000000000LL + seed;
    r.value = -3;
    r.shortBlockLength = 5;
    for (int i = 0; i < 5; ++i) {
        r.shortBlock[i] = static_cast<uint8_t>('a' + i);
    }
    r.word = 0x01020304;
    r.smallValue = 0xBEEF;
    r.fileSize = 5000000000LL;
    r.uploadedBytes = 1234567;
    r.values[0] = 8;
    r.values[1] = -9;
    r.numbers = {1, 2, 3};
    r.bytes = {'x', 'y'};
    r.urlKey = u"key" + std::u16string(1, static_cast<char16_t>(u'0' + seed));
    r.item = SampleItem(seed);
    return r;
}

inline tagUploadDialogInfo SampleDialog() {
    tagUploadDialogInfo r;
    r.title = u"My \u89c6\u9891";
    r.filePath = u"C:\\Videos\\a.avi";
    // This album id is beyond 32 bits. MakeUploadRequestItem keeps only 0x22334455 of it, as the
    // dialog-choice test expects.
    r.albumId = 0x1122334455LL;
    r.albumName = u"Holiday";
    r.text4 = u"tags";
    r.text5 = u"five";
    r.text6 = u"six";
    r.text7 = u"seven";
    r.number = 42;
    // MakeUploadRequestItem takes the item's number from this text, which gives 17, not from
    // `number`, which is 42.
    r.numberText = u"17";
    r.fileSize = 3000000000LL;
    r.value = 3;
    r.option = 1;
    return r;
}

inline tagUploadProgress SampleProgress() {
    tagUploadProgress r;
    r.key = u"C:\\v.mp4";
    r.uploadId = 123456789012LL;
    r.progress = 0.5f;
    r.uploadedBytes = 1000;
    r.fileSize = 4000;
    r.textA = u"url";
    r.failed = 1;
    r.failureMessage = u"\u5931\u8d25";
    r.textC = u"info";
    return r;
}

// One record of the table: its name, the bytes of its sample, and its
// reader as fields (with `slots` list entries).
struct Kind {
    // slots is the number of list entries FieldsOf shows. It is 2 for the two list kinds, matching
    // their samples, and 0 for the rest.
    const char* name;
    size_t slots;
    std::function<std::vector<uint8_t>()> sample;
    // ok and remaining may be null, in which case they are not written.
    std::function<Fields(const uint8_t* data, int size, size_t slots, bool* ok, int* remaining)>
        decode;
    // The fields of a default-constructed record are what a reader leaves in the fields it never
    // reached.
    std::function<Fields(size_t slots)> constructed;
    std::function<Fields()> sampleFields;
    // Reads the bytes and writes the record again.
    std::function<std::vector<uint8_t>(const uint8_t* data, int size)> recode;
};

// Whether two field lists agree but for the lengths, which writers compute.
inline bool SameButLengths(const Fields& a, const Fields& b) {
    // Only `a`'s field is checked for the "L=" prefix. Since the fields lie in the same order, the
    // field at the same index in `b` is the same length field.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && a[i].compare(0, 2, "L=") != 0) {
            return false;
        }
    }
    return true;
}

template <class Record>
std::vector<uint8_t> Encode(void (*write)(CDataStream&, const Record&), const Record& record,
                            size_t capacity = 1 << 16) {
    return EncodeRecord(write, record, capacity);
}

template <class Record>
Kind MakeKind(const char* name, size_t slots, Record sample, void (*read)(CDataStream&, Record*),
              void (*write)(CDataStream&, const Record&)) {
    Kind kind;
    kind.name = name;
    kind.slots = slots;
    // Each lambda captures the sample and the function pointers by value, so a Kind stays usable
    // after MakeKind returns. The sample is encoded again on every call.
    kind.sample = [=] { return Encode(write, sample); };
    // The record starts default-constructed and the stream covers exactly data[0..size), so fields
    // the reader does not reach keep their constructed values.
    kind.decode = [=](const uint8_t* data, int size, size_t n, bool* ok, int* remaining) {
        Record record;
        CDataStream stream = PayloadStream(data, size);
        read(stream, &record);
        if (ok != nullptr) {
            *ok = stream.IsOk();
        }
        if (remaining != nullptr) {
            *remaining = stream.GetRemaining();
        }
        return FieldsOf(record, n);
    };
    // Record{} value-initializes the record, so `constructed` needs no captured state.
    kind.constructed = [](size_t n) { return FieldsOf(Record{}, n); };
    kind.sampleFields = [=] { return FieldsOf(sample, slots); };
    // The round-trip test compares this output with the input bytes. The writer must therefore
    // produce the same bytes for a record it reads, including the lengths it computes.
    kind.recode = [=](const uint8_t* data, int size) {
        Record record;
        CDataStream stream = PayloadStream(data, size);
        read(stream, &record);
        // A record read from `size` bytes takes less than 16 times as many
        // to write (the shortest list entry, 8 bytes, is written in ~110).
        return Encode(write, record, 16 * static_cast<size_t>(size) + 1024);
    };
    return kind;
}

// The numbering is the fuzz target's: its first byte modulo the count.
inline const std::vector<Kind>& AllKinds() {
    // The function-local static is built once, on the first call. The order of push_back calls
    // sets each kind's number: the 12 kinds are 0 to 11, so a first byte of 13 selects 1,
    // UploadState. Appending a kind keeps the existing numbers, while inserting one shifts them
    // and with them the seed files' first bytes.
    static const std::vector<Kind> kinds = [] {
        std::vector<Kind> k;
        k.push_back(MakeKind("UploadDialogInfo", 0, SampleDialog(), ReadUploadDialogInfo,
                             WriteUploadDialogInfo));
        tagUploadState state;
        state.key = u"C:\\v.mp4";
        state.state = 4;
        state.message = u"\u5931\u8d25";
        state.text3 = u"three";
        k.push_back(MakeKind("UploadState", 0, state, ReadUploadState, WriteUploadState));
        tagUploadCommandResult result;
        result.key = u"C:\\v.mp4";
        result.resultCode = 8;
        result.message = u"ok";
        k.push_back(MakeKind("UploadCommandResult", 0, result, ReadUploadCommandResult,
                             WriteUploadCommandResult));
        k.push_back(MakeKind("UploadProgress", 0, SampleProgress(), ReadUploadProgress,
                             WriteUploadProgress));
        k.push_back(MakeKind("UploadRequestItem", 0, SampleItem(1), ReadUploadRequestItem,
                             WriteUploadRequestItem));
        k.push_back(MakeKind("UploadFileEntry", 0, SampleEntry(1), ReadUploadFileEntry,
                             WriteUploadFileEntry));
        // firstWord and thirdWord are nonzero so that a lost word shows, and count is set to match
        // the two entries.
        tagUploadFileList list;
        list.firstWord = 7;
        list.thirdWord = 9;
        list.entries = {SampleEntry(1), SampleEntry(2)};
        list.count = 2;
        k.push_back(MakeKind("UploadFileList", 2, list, ReadUploadFileList, WriteUploadFileList));
        tagUploadRequestList requests;
        requests.flags = kRecordMainFields;
        requests.items = {SampleItem(1), SampleItem(2)};
        requests.count = 2;
        k.push_back(MakeKind("UploadRequestList", 2, requests, ReadUploadRequestList,
                             WriteUploadRequestList));
        tagUploadCommand command;
        command.flags = kRecordMainFields;
        command.key = u"C:\\v.mp4";
        // 32768 has bit 15 set, one bit beyond a signed 16-bit value.
        command.command = 32768;
        k.push_back(MakeKind("UploadCommand", 0, command, ReadUploadCommand, WriteUploadCommand));
        tagOptionalText text;
        text.flags = kRecordMainFields;
        text.key = u"C:\\v.mp4";
        k.push_back(MakeKind("OptionalText", 0, text, ReadOptionalText, WriteOptionalText));
        tagOptionalTextValue value;
        value.flags = kRecordMainFields;
        value.key = u"C:\\v.mp4";
        // 0.75 is exact in float, so its text, "0.750000", stays the same after a round trip.
        value.value = 0.75f;
        k.push_back(
            MakeKind("OptionalTextValue", 0, value, ReadOptionalTextValue, WriteOptionalTextValue));
        tagUploadSetting setting;
        setting.flags = kRecordMainFields;
        setting.name = "limit_speed_up";
        setting.data = {0, 2, 0, 0};
        k.push_back(MakeKind("UploadSetting", 0, setting, ReadUploadSetting, WriteUploadSetting));
        return k;
    }();
    return kinds;
}

}  // namespace record_kinds
