// Bencode values (the encoding of torrent metainfo: byte strings as a decimal
// length, ":" and the bytes; integers between "i" and "e"; lists between "l"
// and "e"; dictionaries between "d" and "e") parsed into a small tree of
// values that point into the data instead of copying it. The data must
// outlive the document.
//
// Parsing never reads past the length it is given, however the data is
// formed: a malformed value carries an error code (its kind), each list or
// dictionary around it carries its own, and Parse answers false. Integers and
// string lengths are 64-bit; a number beyond 64 bits, a negative integer or
// nesting deeper than kMaxDepth is an error.
//
// Memory: the values of a document live in its arena and go together when it
// is cleared or parsed again; the arena keeps its blocks for the next parse
// and returns them when the document is destroyed. A value is never freed
// alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum BEncodeKind : int32_t {
    kBEncodeString = 1,
    kBEncodeInt = 2,
    kBEncodeList = 3,
    kBEncodeDict = 4,
};

class CBEncodeObjectBase;

// The values a list, a dictionary or the document holds, in order, chained
// through the values themselves.
class BEncodeValueList {
public:
    class Iterator {
    public:
        explicit Iterator(CBEncodeObjectBase* value) : m_value(value) {}
        CBEncodeObjectBase* operator*() const { return m_value; }
        Iterator& operator++();
        bool operator!=(const Iterator& other) const { return m_value != other.m_value; }

    private:
        CBEncodeObjectBase* m_value;
    };

    Iterator begin() const { return Iterator(m_first); }
    Iterator end() const { return Iterator(nullptr); }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    CBEncodeObjectBase* front() const { return m_first; }
    CBEncodeObjectBase* back() const { return m_last; }
    void push_back(CBEncodeObjectBase* value);
    void clear() { *this = BEncodeValueList(); }

private:
    CBEncodeObjectBase* m_first = nullptr;
    CBEncodeObjectBase* m_last = nullptr;
    size_t m_count = 0;
};

class CBEncodeObjectBase {
public:
    virtual ~CBEncodeObjectBase() = default;

    int32_t m_kind;               // a BEncodeKind
    int32_t m_error = 0;          // 0, or the kind of the value that failed
    const uint8_t* m_source;      // where the value's encoding begins
    int64_t m_encodedLength = 0;  // bytes of the encoding (up to the failure on error)

protected:
    CBEncodeObjectBase(int32_t kind, const uint8_t* source) : m_kind(kind), m_source(source) {}

private:
    friend class BEncodeValueList;
    CBEncodeObjectBase* m_next = nullptr;  // the next value of the same list
};

class CBEncodeString : public CBEncodeObjectBase {
public:
    explicit CBEncodeString(const uint8_t* source) : CBEncodeObjectBase(kBEncodeString, source) {}
    // The bytes into `text`; false for a string with an error or without
    // bytes (the empty string).
    bool GetText(std::string& text) const;
    std::string_view View() const {
        return {reinterpret_cast<const char*>(m_data), static_cast<size_t>(m_dataLength)};
    }

    const uint8_t* m_data = nullptr;  // just after the ":"; not terminated
    int64_t m_dataLength = 0;
};

class CBEncodeInt : public CBEncodeObjectBase {
public:
    explicit CBEncodeInt(const uint8_t* source) : CBEncodeObjectBase(kBEncodeInt, source) {}
    int64_t m_value = 0;
};

class CBEncodeList : public CBEncodeObjectBase {
public:
    explicit CBEncodeList(const uint8_t* source) : CBEncodeObjectBase(kBEncodeList, source) {}
    BEncodeValueList m_items;
};

class CBEncodeDict : public CBEncodeObjectBase {
public:
    explicit CBEncodeDict(const uint8_t* source) : CBEncodeObjectBase(kBEncodeDict, source) {}
    // The value stored for a key, or null. A key that occurs twice keeps its
    // first value. Looks through the pairs in order: dictionaries are looked
    // up a few times each, so an index would cost more than it saves.
    CBEncodeObjectBase* Find(std::string_view key) const;
    CBEncodeObjectBase* Find(const char* key) const;

    BEncodeValueList m_values;  // keys and values as parsed, in order
    size_t m_pairs = 0;         // complete key-value pairs at the start of m_values
};

class CBEncode {
public:
    static constexpr int kMaxDepth = 512;

    CBEncode();
    virtual ~CBEncode();
    CBEncode(const CBEncode&) = delete;
    CBEncode& operator=(const CBEncode&) = delete;

    // Destroys the values of any earlier parse, then parses values one after
    // the other until `length` bytes or a zero byte end the data. False for
    // null or empty data, at the first value that fails, or when the last
    // value parsed carries an error.
    bool Parse(const uint8_t* data, size_t length);
    void Clear();

    const BEncodeValueList& GetValues() const { return m_values; }
    // The value whose parse ended last, at any depth.
    const CBEncodeObjectBase* GetLast() const { return m_last; }

private:
    class Arena;

    // Each parses one value at `p` into `list`, sets its encoded length and
    // answers whether it parsed cleanly.
    bool ParseValue(const uint8_t* p, BEncodeValueList& list, int depth, int64_t* length);
    bool ParseString(const uint8_t* p, BEncodeValueList& list, int64_t* length);
    bool ParseInt(const uint8_t* p, BEncodeValueList& list, int64_t* length);
    bool ParseList(const uint8_t* p, BEncodeValueList& list, int depth, int64_t* length);
    bool ParseDict(const uint8_t* p, BEncodeValueList& list, int depth, int64_t* length);
    // Ends a value's parse: its length and error, and it becomes the last.
    bool Finish(CBEncodeObjectBase* value, int64_t length, bool ok, int64_t* out);
    // A new value in the arena, appended to `list`.
    template <class Value>
    Value* Make(BEncodeValueList& list, const uint8_t* source);

    Arena* m_arena;
    BEncodeValueList m_values;
    const CBEncodeObjectBase* m_last = nullptr;
    const uint8_t* m_source = nullptr;
    const uint8_t* m_end = nullptr;
};
