// Counts read from a payload never decide an allocation before they are
// checked against the bytes that follow: huge and negative counts fail the
// stream and allocate nothing large. This program watches every allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "mlsv/bus/upload_records.h"
#include "record_kinds.h"

namespace {

// Each case resets this to 0 and reads it afterwards, so it holds the largest single request made
// while that one payload was read.
std::atomic<size_t> g_largest{0};

// Raises g_largest to `size` without a lock: when compare_exchange_weak fails it reloads `seen`,
// and the loop ends once the stored value is at least `size`. With 100 stored, a call with 80
// leaves 100.
void Note(size_t size) {
    size_t seen = g_largest.load();
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}

}  // namespace

// Replacing the global operator new sends every allocation in this program through Note, including
// the vectors the readers grow. A zero-byte request asks malloc for 1 byte, so a null return
// always means failure.
void* operator new(size_t size) {
    Note(size);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Both deletes must free, because the operator new above allocates with malloc.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

using record_kinds::PutInt32;

// A file list whose count is `count`, followed by `tail` bytes of 0xFF.
std::vector<uint8_t> ListWithCount(int32_t count, size_t tail) {
    // The head is firstWord 0, flags 1 and thirdWord 0, then the count. The 64 bytes of 0xFF after
    // it are all the entry bytes the reader can find.
    std::vector<uint8_t> bytes;
    PutInt32(bytes, 0);
    PutInt32(bytes, 1);
    PutInt32(bytes, 0);
    PutInt32(bytes, count);
    bytes.insert(bytes.end(), tail, 0xFF);
    return bytes;
}

// An entry whose int32 array or byte block announces `count`.
std::vector<uint8_t> EntryWithCount(bool array, int32_t count) {
    // The length word is patched after the part is built, so every count is checked against the
    // part itself: 4+4+16+1+30+4+64 = 123 bytes for the array and 127 for the block. A count of
    // 2^30 int32 values would need 4 GiB.
    std::vector<uint8_t> part;
    PutInt32(part, 0);  // L, set below
    PutInt32(part, kRecordMainFields);
    part.insert(part.end(), 16, 0);  // upload id, value
    part.push_back(0);               // short block
    part.insert(part.end(), 4 + 2 + 8 + 8 + 4 + 4, 0);
    // With `array` false the number count is 0, and the next word is the byte-block count.
    PutInt32(part, array ? count : 0);
    if (!array) {
        PutInt32(part, count);
    }
    part.insert(part.end(), 64, 0);
    const int32_t length = static_cast<int32_t>(part.size());
    std::memcpy(part.data(), &length, 4);
    return part;
}

TEST(BusRecordCounts, CountsThatCannotFitAllocateNothingLarge) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        void (*read)(const std::vector<uint8_t>&, CDataStream&);
    };
    auto readList = [](const std::vector<uint8_t>&, CDataStream& s) {
        tagUploadFileList list;
        ReadUploadFileList(s, &list);
        EXPECT_TRUE(list.entries.empty());
    };
    auto readEntry = [](const std::vector<uint8_t>&, CDataStream& s) {
        tagUploadFileEntry entry;
        ReadUploadFileEntry(s, &entry);
        EXPECT_TRUE(entry.numbers.empty());
        EXPECT_TRUE(entry.bytes.empty());
    };
    auto readRequests = [](const std::vector<uint8_t>&, CDataStream& s) {
        tagUploadRequestList list;
        ReadUploadRequestList(s, &list);
        EXPECT_TRUE(list.items.empty());
    };
    auto readSetting = [](const std::vector<uint8_t>&, CDataStream& s) {
        tagUploadSetting setting;
        ReadUploadSetting(s, &setting);
        EXPECT_TRUE(setting.data.empty());
    };
    // The two 0xFF bytes form the count, 65535, and 40 zero bytes are all that follow it.
    std::vector<uint8_t> requests;
    PutInt32(requests, 1);
    requests.push_back(0xFF);
    requests.push_back(0xFF);  // 65535 items in 40 bytes
    requests.insert(requests.end(), 40, 0);
    // A one-character name, then a data length of 2^31-1 with no data bytes after it.
    std::vector<uint8_t> setting;
    PutInt32(setting, 1);
    setting.push_back('n');
    setting.push_back(0);
    PutInt32(setting, 0x7FFFFFFF);

    const std::vector<Case> cases = {
        {"list 2^31-1", ListWithCount(0x7FFFFFFF, 64), readList},
        {"list -1", ListWithCount(-1, 64), readList},
        {"list 2^30", ListWithCount(0x40000000, 64), readList},
        {"list one too many", ListWithCount(9, 64), readList},
        {"entry array 2^30", EntryWithCount(true, 0x40000000), readEntry},
        {"entry array -5", EntryWithCount(true, -5), readEntry},
        {"entry block 2^31-1", EntryWithCount(false, 0x7FFFFFFF), readEntry},
        {"entry block -1", EntryWithCount(false, -1), readEntry},
        {"request list 65535", requests, readRequests},
        {"setting 2^31-1", setting, readSetting},
    };
    for (const Case& c : cases) {
        // The stream and the case table are built before this reset, so they do not count toward
        // the limit.
        g_largest = 0;
        CDataStream stream = PayloadStream(c.bytes.data(), static_cast<int>(c.bytes.size()));
        c.read(c.bytes, stream);
        EXPECT_FALSE(stream.IsOk()) << c.name;
        // 64 KiB lies far below what any of these counts would ask for if trusted, yet above what
        // the small inputs themselves need.
        EXPECT_LT(g_largest.load(), size_t{64 * 1024}) << c.name;
    }
}

}  // namespace
