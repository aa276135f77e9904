// The bus records: every record written and read back, every prefix of a
// full payload decoded, the edge payloads, windowed lengths, the request
// item maker, and the seed corpus of the payload fuzz target.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "mlsv/bus/upload_records.h"
#include "record_kinds.h"

namespace {

using record_kinds::AllKinds;
using record_kinds::Fields;
using record_kinds::Kind;
using record_kinds::PutInt32;
using record_kinds::PutText;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<uint8_t>(v));
    }
    return bytes;
}

TEST(BusRecords, EachRecordWrittenIsReadBackWhole) {
    for (const Kind& kind : AllKinds()) {
        const std::vector<uint8_t> bytes = kind.sample();
        bool ok = false;
        int remaining = -1;
        const Fields decoded =
            kind.decode(bytes.data(), static_cast<int>(bytes.size()), kind.slots, &ok, &remaining);
        EXPECT_TRUE(ok) << kind.name;
        EXPECT_EQ(remaining, 0) << kind.name;
        EXPECT_TRUE(record_kinds::SameButLengths(kind.sampleFields(), decoded)) << kind.name;
        EXPECT_EQ(kind.recode(bytes.data(), static_cast<int>(bytes.size())), bytes) << kind.name;
    }
}

// Whether `decoded` is `full` up to some field and as constructed after it
// (a flag word read after the failure holds 0). The index of that field.
size_t IntactThenConstructed(const Fields& decoded, const Fields& full, const Fields& constructed,
                             const std::string& label) {
    size_t intact = 0;
    while (intact < full.size() && decoded[intact] == full[intact]) {
        ++intact;
    }
    for (size_t j = intact; j < full.size(); ++j) {
        const bool failedFlagRead = decoded[j] == "flags=0";
        EXPECT_TRUE(decoded[j] == constructed[j] || failedFlagRead)
            << label << ": field " << j << " is " << decoded[j] << ", neither " << full[j]
            << " nor " << constructed[j];
    }
    return intact;
}

TEST(BusRecords, EveryPrefixOfAFullPayloadDecodesItsFirstFieldsIntact) {
    for (const Kind& kind : AllKinds()) {
        const std::vector<uint8_t> bytes = kind.sample();
        const Fields full =
            kind.decode(bytes.data(), static_cast<int>(bytes.size()), kind.slots, nullptr, nullptr);
        const Fields constructed = kind.constructed(kind.slots);
        ASSERT_EQ(full.size(), constructed.size()) << kind.name;
        size_t previous = 0;
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            // Exactly `cut` bytes in a buffer of their own, so ASan sees any
            // read past them.
            std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + cut);
            bool ok = false;
            const Fields decoded =
                kind.decode(prefix.data(), static_cast<int>(cut), kind.slots, &ok, nullptr);
            const std::string label = std::string(kind.name) + " cut at " + std::to_string(cut);
            const size_t intact = IntactThenConstructed(decoded, full, constructed, label);
            EXPECT_GE(intact, previous) << label;
            EXPECT_EQ(ok, cut == bytes.size()) << label;
            previous = intact;
        }
        EXPECT_EQ(previous, full.size()) << kind.name;
    }
}

TEST(BusRecords, EdgePayloads) {
    {  // A state of 4 bytes whose flag word lacks bit 0.
        const std::vector<uint8_t> bytes = Bytes({0x10, 0, 0, 0});
        tagUploadState state;
        CDataStream stream = PayloadStream(bytes.data(), 4);
        ReadUploadState(stream, &state);
        EXPECT_EQ(state.flags, 0x10);
        EXPECT_TRUE(state.key.empty() && state.message.empty());
        EXPECT_TRUE(stream.IsOk());
    }
    {  // A text at the end without its zero unit: empty, and all after it 0.
        std::vector<uint8_t> bytes = Bytes({1, 0, 0, 0, 'a', 0, 'b', 0});
        tagUploadCommandResult result;
        CDataStream stream = PayloadStream(bytes.data(), static_cast<int>(bytes.size()));
        ReadUploadCommandResult(stream, &result);
        EXPECT_TRUE(result.key.empty());
        EXPECT_EQ(result.resultCode, 0);
        EXPECT_FALSE(stream.IsOk());
    }
    {  // A key and no value: the value reads as 0.0.
        std::vector<uint8_t> bytes = Bytes({1, 0, 0, 0});
        PutText(bytes, u"k");
        tagOptionalTextValue value;
        value.value = 9;
        CDataStream stream = PayloadStream(bytes.data(), static_cast<int>(bytes.size()));
        ReadOptionalTextValue(stream, &value);
        EXPECT_EQ(value.key, u"k");
        EXPECT_EQ(value.value, 0.0f);
    }
}

TEST(BusRecords, AFileListCutInItsSecondEntryKeepsTheFirstAndConstructsTheRest) {
    tagUploadFileList list;
    list.entries = {record_kinds::SampleEntry(1), record_kinds::SampleEntry(2),
                    record_kinds::SampleEntry(3)};
    std::vector<uint8_t> bytes = record_kinds::Encode(WriteUploadFileList, list);
    const std::vector<uint8_t> one = record_kinds::Encode(WriteUploadFileEntry, list.entries[0]);
    bytes.resize(16 + one.size() + 30);  // head, entry 1, part of entry 2

    tagUploadFileList read;
    CDataStream stream = PayloadStream(bytes.data(), static_cast<int>(bytes.size()));
    ReadUploadFileList(stream, &read);
    EXPECT_FALSE(stream.IsOk());
    ASSERT_EQ(read.entries.size(), 3u);
    EXPECT_TRUE(record_kinds::SameButLengths(record_kinds::FieldsOf(read.entries[0], 0),
                                             record_kinds::FieldsOf(list.entries[0], 0)));
    EXPECT_EQ(record_kinds::FieldsOf(read.entries[2], 0),
              record_kinds::FieldsOf(tagUploadFileEntry{}, 0));
}

// Windowed records by their length field.
TEST(BusRecords, WindowLengths) {
    struct Case {
        int32_t length;
        int32_t dialogFlags;  // the dialog record's flag word afterwards
        bool dialogOk;
        int32_t itemFlags;
        bool itemOk;
    };
    const Case cases[] = {
        {0, 1, true, 1, true},   // a dialog as constructed; an item that ends
        {1, 0, false, 1, true},  // the dialog's window holds no flag word
        {4, 0, false, 1, true},          {-1, 1, false, 1, false},    // negative: does not fit
        {INT32_MIN, 1, false, 1, false}, {1000, 1, false, 1, false},  // more than the payload holds
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        PutInt32(bytes, c.length);
        PutInt32(bytes, 0x7F);  // would be a flag word
        tagUploadDialogInfo dialog;
        CDataStream dialogStream = PayloadStream(bytes.data(), static_cast<int>(bytes.size()));
        ReadUploadDialogInfo(dialogStream, &dialog);
        EXPECT_EQ(dialog.length, c.length);
        EXPECT_EQ(dialog.flags, c.dialogFlags) << c.length;
        EXPECT_EQ(dialogStream.IsOk(), c.dialogOk) << c.length;
        EXPECT_TRUE(dialog.title.empty());

        tagUploadRequestItem item;
        CDataStream itemStream = PayloadStream(bytes.data(), static_cast<int>(bytes.size()));
        ReadUploadRequestItem(itemStream, &item);
        EXPECT_EQ(item.flags, c.itemFlags) << c.length;
        EXPECT_EQ(itemStream.IsOk(), c.itemOk) << c.length;
    }
    {  // An entry whose first part ends at its length goes on with its item.
        std::vector<uint8_t> bytes;
        PutInt32(bytes, 4);
        const std::vector<uint8_t> item =
            record_kinds::Encode(WriteUploadRequestItem, record_kinds::SampleItem(1));
        bytes.insert(bytes.end(), item.begin(), item.end());
        tagUploadFileEntry entry;
        CDataStream stream = PayloadStream(bytes.data(), static_cast<int>(bytes.size()));
        ReadUploadFileEntry(stream, &entry);
        EXPECT_TRUE(stream.IsOk());
        EXPECT_EQ(entry.flags, 3);
        EXPECT_EQ(entry.item.filePath, record_kinds::SampleItem(1).filePath);
    }
}

TEST(BusRecords, ShortBlockAndUrlKeyKeepWhatTheirFieldsHold) {
    // A first part with a block of 200 bytes and a key of 300 characters.
    std::vector<uint8_t> part;
    PutInt32(part, 0);  // L, set below
    PutInt32(part, kRecordMainFields | kEntryUrlKey);
    part.insert(part.end(), 16, 1);  // upload id, value
    part.push_back(200);
    for (int i = 0; i < 200; ++i) {
        part.push_back(static_cast<uint8_t>(i));
    }
    part.insert(part.end(), 4 + 2 + 8 + 8 + 4 + 4, 0);
    PutInt32(part, 0);  // no numbers
    PutInt32(part, 0);  // no bytes
    PutText(part, std::u16string(300, u'k'));
    const int32_t length = static_cast<int32_t>(part.size());
    std::memcpy(part.data(), &length, 4);
    PutInt32(part, 0);  // an item that ends at once

    tagUploadFileEntry read;
    CDataStream stream = PayloadStream(part.data(), static_cast<int>(part.size()));
    ReadUploadFileEntry(stream, &read);
    EXPECT_TRUE(stream.IsOk());
    EXPECT_EQ(read.shortBlockLength, 23);
    EXPECT_EQ(read.shortBlock[22], 22);
    EXPECT_EQ(read.urlKey, std::u16string(259, u'k'));
    EXPECT_EQ(stream.GetRemaining(), 0);
}

TEST(BusRecords, RequestItemMadeFromTheDialogChoice) {
    tagUploadDialogInfo empty;
    const tagUploadRequestItem plain = MakeUploadRequestItem(empty);
    EXPECT_EQ(plain.length, 44);
    const std::vector<uint8_t> bytes = record_kinds::Encode(WriteUploadRequestItem, plain);
    std::vector<uint8_t> expected;
    PutInt32(expected, 44);
    PutInt32(expected, 5);  // flags
    PutInt32(expected, 0);  // number
    PutInt32(expected, 0);  // second number
    PutText(expected, u"");
    PutText(expected, u"");
    PutText(expected, u"");
    PutInt32(expected, 0);  // album id
    PutText(expected, u"");
    PutInt32(expected, 1);  // status bits
    PutText(expected, u"");
    PutInt32(expected, 0);  // value
    PutText(expected, u"");
    PutText(expected, u"");
    PutText(expected, u"");
    PutInt32(expected, 0);  // option
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 48u);

    tagUploadDialogInfo dialog = record_kinds::SampleDialog();
    dialog.albumId = -1;
    const tagUploadRequestItem item = MakeUploadRequestItem(dialog);
    EXPECT_EQ(item.flags, 5);
    EXPECT_EQ(item.number, 17);
    EXPECT_EQ(item.secondNumber, 0);
    EXPECT_TRUE(item.text0.empty());
    EXPECT_EQ(item.title, dialog.title);
    EXPECT_EQ(item.filePath, dialog.filePath);
    EXPECT_EQ(item.albumId, -1);
    EXPECT_EQ(item.albumName, dialog.albumName);
    EXPECT_EQ(item.statusBits, 1);
    EXPECT_EQ(item.textA, dialog.text4);
    EXPECT_EQ(item.value, dialog.value);
    EXPECT_EQ(item.textB, dialog.text5);
    EXPECT_EQ(item.textC, dialog.text6);
    EXPECT_EQ(item.textD, dialog.text7);
    EXPECT_EQ(item.option, 2);
    const size_t characters = dialog.title.size() + dialog.filePath.size() +
                              dialog.albumName.size() + dialog.text4.size() + dialog.text5.size() +
                              dialog.text6.size() + dialog.text7.size();
    EXPECT_EQ(item.length, static_cast<int32_t>(44 + 2 * characters));
    EXPECT_EQ(record_kinds::Encode(WriteUploadRequestItem, item).size(),
              static_cast<size_t>(item.length) + 4);

    const struct {
        std::u16string numberText;
        int32_t option;
        int32_t number;
        int32_t itemOption;
        int64_t albumId;
        int32_t itemAlbumId;
    } cases[] = {
        {u"", 0, 0, 0, 0x1122334455LL, 0x22334455},
        {u"x1", 5, 0, 2, 7, 7},
        {u"123abc", -1, 123, 2, 0x100000000LL, 0},
        {u"99999999999", 0, INT32_MAX, 0, 0, 0},
    };
    for (const auto& c : cases) {
        dialog.numberText = c.numberText;
        dialog.option = c.option;
        dialog.albumId = c.albumId;
        const tagUploadRequestItem made = MakeUploadRequestItem(dialog);
        EXPECT_EQ(made.number, c.number);
        EXPECT_EQ(made.option, c.itemOption);
        EXPECT_EQ(made.albumId, c.itemAlbumId);
    }
}

// The payload fuzz target's corpus: each record's sample after the byte
// that selects its reader.
TEST(BusPayloadSeeds, WriteTheFuzzCorpus) {
    const std::filesystem::path folder = MLSV_BUS_SEED_DIR;
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < AllKinds().size(); ++i) {
        std::vector<uint8_t> seed = AllKinds()[i].sample();
        seed.insert(seed.begin(), static_cast<uint8_t>(i));
        std::ofstream(folder / AllKinds()[i].name, std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()),
                   static_cast<std::streamsize>(seed.size()));
        ASSERT_TRUE(std::filesystem::exists(folder / AllKinds()[i].name));
    }
}

}  // namespace
