/*
 * Parses bencode by recursive descent: Parse walks the top-level values, ParseValue picks a parser
 * by the first byte, and lists and dictionaries call ParseValue again for each item one depth
 * deeper. Every parser first makes its value in the arena and appends it to the caller's list,
 * then fills it in, so a value that fails still sits in the tree. Finish records each value's
 * length and error and makes it m_last, which enclosing lists and dictionaries read after their
 * loops. Values are chained through m_next, so lookups walk lists in order.
 */
#include "mls/torrent/bencode.h"

#include <new>

#include "bencode_arena.h"

namespace {

constexpr int kMaxDigits = 19;

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// Reads a run of decimal digits at `p` (before `end`) into `value`; returns
// where the run ends. `ok` turns false for an empty run, more than 19
// digits, or a value beyond 64 bits.
const uint8_t* ReadDigits(const uint8_t* p, const uint8_t* end, int64_t* value, bool* ok) {
    // Nineteen digits always fit 64 unsigned bits; longer runs are only
    // counted.
    uint64_t number = 0;
    int digits = 0;
    for (; p < end && IsDigit(*p); ++p, ++digits) {
        // Digits past the nineteenth are counted but not added, so number cannot wrap, and the
        // count then fails the run. For example, "42" gives 42, while nineteen 9s fit uint64_t but
        // exceed INT64_MAX, so ok turns false.
        if (digits < kMaxDigits) {
            number = number * 10 + (*p - '0');
        }
    }
    *ok = digits > 0 && digits <= kMaxDigits && number <= INT64_MAX;
    *value = static_cast<int64_t>(number);
    return p;
}

}  // namespace

// Follows the chain through m_next, so the end iterator, whose value is null, must not be
// advanced.
BEncodeValueList::Iterator& BEncodeValueList::Iterator::operator++() {
    m_value = m_value->m_next;
    return *this;
}

void BEncodeValueList::push_back(CBEncodeObjectBase* value) {
    // The link is reset first because the value appended last must end the chain.
    value->m_next = nullptr;
    if (m_last == nullptr) {
        m_first = value;
    } else {
        m_last->m_next = value;
    }
    m_last = value;
    ++m_count;
}

bool CBEncodeString::GetText(std::string& text) const {
    // An empty string such as "0:" has m_dataLength 0, so it answers false and leaves text
    // untouched.
    if (m_error != 0 || m_data == nullptr || m_dataLength <= 0) {
        return false;
    }
    text.assign(View());
    return true;
}

CBEncodeObjectBase* CBEncodeDict::Find(std::string_view key) const {
    auto it = m_values.begin();
    // m_values alternates key and value, and only the first m_pairs pairs are complete, so a
    // dictionary that failed mid-pair never hands out a key as a value. Casting to a string holds
    // because ParseDict parses every key with ParseString.
    for (size_t i = 0; i < m_pairs; ++i) {
        const auto* name = static_cast<const CBEncodeString*>(*it);
        ++it;
        if (name->View() == key) {
            return *it;
        }
        ++it;
    }
    return nullptr;
}

CBEncodeObjectBase* CBEncodeDict::Find(const char* key) const {
    return key == nullptr ? nullptr : Find(std::string_view(key));
}

CBEncode::CBEncode() : m_arena(new Arena) {}

CBEncode::~CBEncode() {
    delete m_arena;
}

void CBEncode::Clear() {
    // The lists are emptied before the arena rewinds, so no pointer into the old blocks stays
    // reachable.
    m_values.clear();
    m_last = nullptr;
    m_arena->Reset();
}

template <class Value>
Value* CBEncode::Make(BEncodeValueList& list, const uint8_t* source) {
    // Placement-new into arena memory: Reset frees the blocks without running any destructor.
    auto* value = new (m_arena->Allocate(sizeof(Value), alignof(Value))) Value(source);
    list.push_back(value);
    return value;
}

bool CBEncode::Parse(const uint8_t* data, size_t length) {
    if (data == nullptr || length == 0 || data[0] == 0) {
        return false;
    }
    Clear();
    m_source = data;
    m_end = data + length;
    // A zero byte ends the data as well as length, so a zero-padded buffer still parses. Each
    // value's encoded length moves p to the next top-level value.
    for (const uint8_t* p = data; p < m_end && *p != 0;) {
        int64_t used = 0;
        if (!ParseValue(p, m_values, 1, &used)) {
            return false;
        }
        p += used;
    }
    return m_last == nullptr || m_last->m_error == 0;
}

// Every parser ends here, on failure too, so the caller always learns how many bytes were
// consumed.
bool CBEncode::Finish(CBEncodeObjectBase* value, int64_t length, bool ok, int64_t* out) {
    value->m_encodedLength = length;
    value->m_error = ok ? 0 : value->m_kind;
    m_last = value;
    *out = length;
    return ok;
}

bool CBEncode::ParseValue(const uint8_t* p, BEncodeValueList& list, int depth, int64_t* length) {
    // At the end of the data this sees 0, and any byte other than i, l or d goes to ParseString,
    // which then fails on an empty digit run.
    switch (p < m_end ? *p : 0) {
        case 'i':
            return ParseInt(p, list, length);
        case 'l':
            return ParseList(p, list, depth, length);
        case 'd':
            return ParseDict(p, list, depth, length);
        default:
            return ParseString(p, list, length);
    }
}

bool CBEncode::ParseString(const uint8_t* p, BEncodeValueList& list, int64_t* length) {
    auto* value = Make<CBEncodeString>(list, p);
    int64_t size = 0;
    bool ok = false;
    const uint8_t* colon = ReadDigits(p, m_end, &size, &ok);
    // The empty string "0:" is valid. The bytes must lie inside the data.
    if (!ok || colon >= m_end || *colon != ':' || size > m_end - (colon + 1)) {
        // The failure length counts the digits read. For example, "5:ab" has 5 greater than the 2
        // bytes after the colon, so the length is 1.
        return Finish(value, colon - p, false, length);
    }
    value->m_data = colon + 1;
    value->m_dataLength = size;
    // For example, "4:spam" has its colon 1 byte past p, so the length is 2 + 4 = 6.
    return Finish(value, (colon + 1 - p) + size, true, length);
}

bool CBEncode::ParseInt(const uint8_t* p, BEncodeValueList& list, int64_t* length) {
    auto* value = Make<CBEncodeInt>(list, p);
    if (p >= m_end || *p != 'i') {
        return Finish(value, 0, false, length);
    }
    bool ok = false;
    // No sign is accepted: a negative integer is an error.
    const uint8_t* after = ReadDigits(p + 1, m_end, &value->m_value, &ok);
    // For example, "i42e" ends at the 'e' after 4 bytes, while "i-3e" reads no digits and fails
    // with length 1.
    if (!ok || after >= m_end || *after != 'e') {
        return Finish(value, after - p, false, length);
    }
    return Finish(value, after + 1 - p, true, length);
}

bool CBEncode::ParseList(const uint8_t* p, BEncodeValueList& list, int depth, int64_t* length) {
    auto* value = Make<CBEncodeList>(list, p);
    // Top-level values have depth 1, so recursion stops once nesting passes kMaxDepth.
    if (p >= m_end || *p != 'l' || depth > kMaxDepth) {
        return Finish(value, 0, false, length);
    }
    const uint8_t* q = p + 1;
    while (q < m_end && *q != 'e') {
        int64_t used = 0;
        if (!ParseValue(q, value->m_items, depth + 1, &used)) {
            return Finish(value, q - p, false, length);
        }
        q += used;
    }
    if (q >= m_end || (m_last != nullptr && m_last->m_error != 0)) {
        return Finish(value, q - p, false, length);  // no "e" before the end
    }
    // The +1 counts the closing 'e'. For example, "li1ee" has p + 4 at the 'e', so the length is
    // 5.
    return Finish(value, q + 1 - p, true, length);
}

bool CBEncode::ParseDict(const uint8_t* p, BEncodeValueList& list, int depth, int64_t* length) {
    auto* value = Make<CBEncodeDict>(list, p);
    if (p >= m_end || *p != 'd' || depth > kMaxDepth) {
        return Finish(value, 0, false, length);
    }
    const uint8_t* q = p + 1;
    bool ok = true;
    while (q < m_end && *q != 'e') {
        int64_t keyLength = 0;
        // Keys always go to ParseString, so a key starting with 'i', 'l' or 'd' fails.
        if (!ParseString(q, value->m_values, &keyLength)) {
            ok = false;
            break;
        }
        const uint8_t* item = q + keyLength;
        int64_t itemLength = 0;
        if (!ParseValue(item, value->m_values, depth + 1, &itemLength)) {
            q = item;  // the failure is counted up to where the value began
            ok = false;
            break;
        }
        // A pair is counted only once both its key and its value have parsed, which is what Find
        // relies on.
        ++value->m_pairs;
        q = item + itemLength;
    }
    if (!ok) {
        // A failed key leaves q at its start, so the dictionary's length covers only the complete
        // pairs.
        return Finish(value, q - p, false, length);
    }
    if (q >= m_end || (m_last != nullptr && m_last->m_error != 0)) {
        return Finish(value, q - p, false, length);
    }
    return Finish(value, q + 1 - p, true, length);
}
