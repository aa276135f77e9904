// The process-wide syllable table: one string per code, filled from the
// range rows on first use.
#include <atomic>
#include <mutex>
#include <vector>

#include "mls/text/pinyin.h"
#include "pinyin_internal.h"
#include "pinyin_ranges.h"

namespace {

// The vector is sized to CPinYinTable::kSize when built, so each code indexes it directly; filled
// turns true only once the call_once body has written every row.
struct TableStorage {
    std::once_flag fillOnce;
    std::atomic<bool> filled{false};
    std::vector<std::string> entries = std::vector<std::string>(CPinYinTable::kSize);
};

// Made on first use, so no other object's start-up can see it unbuilt.
TableStorage& Storage() {
    static TableStorage storage;
    return storage;
}

const std::string& EmptyEntry() {
    static const std::string empty;
    return empty;
}

}  // namespace

void CPinYinTable::Fill() const {
    TableStorage& storage = Storage();
    // call_once runs the body in one thread and holds the other callers until it ends, so no
    // concurrent first user sees half-written entries.
    std::call_once(storage.fillOnce, [&storage] {
        for (const PinYinRange& range : kPinYinRanges) {
            for (uint32_t code = range.firstCode; code < range.firstCode + range.codeCount;
                 ++code) {
                storage.entries[code] = range.syllable;
            }
        }
        // This release store pairs with the acquire loads in IsFilled and FilledPinYinEntries: a
        // reader that sees true also sees the written strings.
        storage.filled.store(true, std::memory_order_release);
    });
}

bool CPinYinTable::IsFilled() const {
    return Storage().filled.load(std::memory_order_acquire);
}

// Does not fill the table, so before Fill every entry is empty; a code at or past the size gives
// the shared empty string.
const std::string& CPinYinTable::operator[](size_t code) const {
    const TableStorage& storage = Storage();
    return code < storage.entries.size() ? storage.entries[code] : EmptyEntry();
}

const std::string* FilledPinYinEntries() {
    TableStorage& storage = Storage();
    if (!storage.filled.load(std::memory_order_acquire)) {
        thePinYinTable.Fill();
    }
    return storage.entries.data();
}

const std::string& SyllableOfCode(uint32_t code) {
    if (code < kFirstLevel1Code || code > kLastLevel1Code) {
        return EmptyEntry();
    }
    return FilledPinYinEntries()[code];
}

std::string LookupSyllable(std::string_view twoBytes) {
    if (twoBytes.size() != 2) {
        return {};
    }
    const uint32_t code = static_cast<uint32_t>(static_cast<unsigned char>(twoBytes[0])) << 8 |
                          static_cast<unsigned char>(twoBytes[1]);
    // Only a first byte of 0 lands here: 0x00 0x41 is code 65 and comes back as the two bytes,
    // while "ab" is 0x6162 and goes to SyllableOfCode, which gives empty.
    if (code >= 1 && code <= 159) {
        return std::string(twoBytes);
    }
    return SyllableOfCode(code);
}
