// Strings of the framework: `CString` (UTF-16, char16_t) and `CStringA`
// (bytes in the process's ANSI code page), one template with the members the
// window kit calls. Lengths are `int`: a string that would grow past
// INT_MAX characters raises the invalid-argument exception (fw_exception.h)
// and stays as it was.
//
// Between the two kinds text converts through the ANSI code page (CP936
// unless VXT_ACP names another); a narrow text that does not convert gives
// an empty string. Upper and lower case follow one fixed rule (Unicode simple
// case mapping), never the process locale; a narrow string changes case
// through its wide form, so double-byte characters stay intact.
//
// Format takes printf-style conversions: %s %S %c %C %d %i %u %x %X %o
// %e %E %f %g %G %p %%, flags (- + 0 space #), width and precision (also
// `*`), and the sizes h l ll I64 (64-bit). In a CString %s is wide text and
// %S narrow; in a CStringA the other way round; %ls / %hs are always wide /
// narrow. A null text prints "(null)".
#pragma once

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/codepage.h"
#include "platform/framework/fw_exception.h"
#include "platform/text_case.h"

namespace plat::fw {

template <typename Char>
class CStringT;
using CString = CStringT<char16_t>;
using CStringA = CStringT<char>;

namespace string_detail {

// Conversions between the two kinds (ANSI code page).
std::u16string Widen(std::string_view ansi);
std::string Narrow(std::u16string_view wide);
template <typename To, typename From>
std::basic_string<To> Convert(std::basic_string_view<From> text) {
    if constexpr (std::is_same_v<To, From>) {
        return std::basic_string<To>(text);
    } else if constexpr (std::is_same_v<To, char16_t>) {
        return Widen(text);
    } else {
        return Narrow(text);
    }
}
template <typename Char>
size_t Length(const Char* text) {
    return text == nullptr ? 0 : std::char_traits<Char>::length(text);
}
// printf-style formatting (see the header comment).
std::u16string FormatWide(const char16_t* format, va_list args);
std::string FormatNarrow(const char* format, va_list args);
// Whitespace as the trims see it.
bool IsSpace(char16_t c);

}  // namespace string_detail

template <typename Char>
class CStringT {
public:
    using XCHAR = Char;
    using PCXSTR = const Char*;
    using YCHAR = std::conditional_t<std::is_same_v<Char, char>, char16_t, char>;
    using PCYSTR = const YCHAR*;
    using String = std::basic_string<Char>;
    using View = std::basic_string_view<Char>;

    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    CStringT(PCXSTR text) : s_(text == nullptr ? String() : String(text)) {}
    CStringT(PCXSTR text, int length) { Append(text, length); }
    CStringT(PCYSTR text) { *this = text; }
    CStringT(Char ch, int repeat = 1) : s_(static_cast<size_t>(repeat > 0 ? repeat : 0), ch) {}
    CStringT(View text) : s_(text) {}
    CStringT(const String& text) : s_(text) {}
    CStringT(String&& text) : s_(std::move(text)) {}
    template <typename Other>
    requires(!std::is_same_v<Other, Char>) CStringT(const CStringT<Other>& other)
        : s_(string_detail::Convert<Char, Other>(other.View_())) {}

    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;
    CStringT& operator=(PCXSTR text) {
        s_ = text == nullptr ? String() : String(text);
        return *this;
    }
    // Text of the other kind: converted (ANSI code page); a null, empty or
    // unconvertible text leaves the string empty.
    CStringT& operator=(PCYSTR text) {
        s_ = text == nullptr
                 ? String()
                 : string_detail::Convert<Char, YCHAR>(std::basic_string_view<YCHAR>(text));
        return *this;
    }
    CStringT& operator=(Char ch) {
        s_.assign(1, ch);
        return *this;
    }
    CStringT& operator=(View text) {
        s_ = String(text);
        return *this;
    }

    // Appending raises the invalid-argument exception when the length
    // would pass INT_MAX.
    CStringT& operator+=(const CStringT& other) {
        return Append(other.s_.data(), other.GetLength());
    }
    CStringT& operator+=(PCXSTR text) {
        return Append(text,
                      static_cast<int>(std::min<size_t>(string_detail::Length(text), INT_MAX)));
    }
    CStringT& operator+=(Char ch) { return Append(&ch, 1); }
    CStringT& operator+=(View text) {
        return Append(text.data(), static_cast<int>(std::min<size_t>(text.size(), INT_MAX)));
    }
    CStringT& Append(PCXSTR text, int length) {
        if (length <= 0 || text == nullptr) {
            return *this;
        }
        if (int64_t{GetLength()} + length > INT_MAX) {
            AfxThrowInvalidArgException();
        }
        s_.append(text, static_cast<size_t>(length));
        return *this;
    }
    CStringT& AppendChar(Char ch) { return Append(&ch, 1); }

    friend CStringT operator+(const CStringT& a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, PCXSTR b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(PCXSTR a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, Char b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.s_ == b.s_; }
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.s_ < b.s_; }

    int GetLength() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    PCXSTR GetString() const { return s_.c_str(); }
    operator PCXSTR() const { return s_.c_str(); }
    const String& Str() const { return s_; }
    View View_() const { return View(s_); }

    // Characters by index; an index outside the string raises the
    // invalid-argument exception.
    Char GetAt(int index) const { return s_.at(Checked(index)); }
    void SetAt(int index, Char ch) { s_[Checked(index)] = ch; }
    Char operator[](int index) const { return GetAt(index); }

    // Ordinal comparison (<0, 0, >0); NoCase folds by the fixed rule.
    int Compare(PCXSTR text) const {
        return Sign(View_().compare(View(text == nullptr ? Empty_() : text)));
    }
    int CompareNoCase(PCXSTR text) const {
        CStringT a(*this);
        CStringT b(text);
        a.MakeLower();
        b.MakeLower();
        return a.Compare(b);
    }

    CStringT Left(int count) const { return CStringT(s_.substr(0, Clamp(count))); }
    CStringT Right(int count) const {
        const size_t n = Clamp(count);
        return CStringT(s_.substr(s_.size() - n));
    }
    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    CStringT Mid(int first, int count) const {
        const size_t start = Clamp(first);
        return CStringT(s_.substr(start, Clamp(count)));
    }

    // Index of the first match at or after `start`, -1 when none.
    int Find(Char ch, int start = 0) const { return Index(s_.find(ch, Clamp(start))); }
    int Find(PCXSTR text, int start = 0) const {
        if (text == nullptr || start > GetLength()) {
            return -1;
        }
        return Index(s_.find(text, Clamp(start)));
    }
    int ReverseFind(Char ch) const { return Index(s_.rfind(ch)); }
    int FindOneOf(PCXSTR chars) const {
        return chars == nullptr ? -1 : Index(s_.find_first_of(chars));
    }

    // Returns the number of replacements.
    int Replace(Char from, Char to) {
        int n = 0;
        for (Char& c : s_) {
            if (c == from) {
                c = to;
                ++n;
            }
        }
        return n;
    }
    int Replace(PCXSTR from, PCXSTR to) {
        const View f(from == nullptr ? Empty_() : from);
        if (f.empty()) {
            return 0;
        }
        const View t(to == nullptr ? Empty_() : to);
        String out;
        int n = 0;
        size_t at = 0;
        for (size_t hit; (hit = s_.find(f, at)) != String::npos; at = hit + f.size(), ++n) {
            out.append(s_, at, hit - at);
            out.append(t);
        }
        if (n > 0) {
            out.append(s_, at);
            if (out.size() > INT_MAX) {
                AfxThrowInvalidArgException();
            }
            s_ = std::move(out);
        }
        return n;
    }
    int Remove(Char ch) {
        const size_t before = s_.size();
        std::erase(s_, ch);
        return static_cast<int>(before - s_.size());
    }
    int Insert(int index, PCXSTR text) {
        CStringT tail = Mid(index);
        s_.resize(Clamp(index));
        *this += text;
        *this += tail;
        return GetLength();
    }
    int Delete(int index, int count = 1) {
        if (index >= 0 && count > 0 && index < GetLength()) {
            s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
        }
        return GetLength();
    }

    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& TrimLeft() {
        size_t i = 0;
        while (i < s_.size() && string_detail::IsSpace(static_cast<char16_t>(s_[i]))) {
            ++i;
        }
        s_.erase(0, i);
        return *this;
    }
    CStringT& TrimRight() {
        size_t n = s_.size();
        while (n > 0 && string_detail::IsSpace(static_cast<char16_t>(s_[n - 1]))) {
            --n;
        }
        s_.resize(n);
        return *this;
    }
    CStringT& Trim(PCXSTR chars) { return TrimRight(chars).TrimLeft(chars); }
    CStringT& TrimLeft(PCXSTR chars) {
        s_.erase(0, std::min(s_.size(), s_.find_first_not_of(chars == nullptr ? Empty_() : chars)));
        return *this;
    }
    CStringT& TrimRight(PCXSTR chars) {
        const size_t last = s_.find_last_not_of(chars == nullptr ? Empty_() : chars);
        s_.resize(last == String::npos ? 0 : last + 1);
        return *this;
    }

    CStringT& MakeUpper() { return MapCase(true); }
    CStringT& MakeLower() { return MapCase(false); }
    CStringT& MakeReverse() {
        std::reverse(s_.begin(), s_.end());
        return *this;
    }

    void Format(PCXSTR format, ...) {
        va_list args;
        va_start(args, format);
        FormatV(format, args);
        va_end(args);
    }
    void AppendFormat(PCXSTR format, ...) {
        va_list args;
        va_start(args, format);
        CStringT more;
        more.FormatV(format, args);
        va_end(args);
        *this += more;
    }
    void FormatV(PCXSTR format, va_list args) {
        if constexpr (std::is_same_v<Char, char16_t>) {
            s_ = string_detail::FormatWide(format, args);
        } else {
            s_ = string_detail::FormatNarrow(format, args);
        }
    }

    // Buffers: room for at least `minLength` characters and a terminator;
    // the contents stay. ReleaseBuffer ends the string at `newLength`, or at
    // the first terminator (-1).
    Char* GetBuffer(int minLength = 0) {
        if (minLength > GetLength()) {
            s_.resize(static_cast<size_t>(minLength));
        }
        return s_.data();
    }
    Char* GetBufferSetLength(int length) {
        s_.resize(static_cast<size_t>(std::max(length, 0)));
        return s_.data();
    }
    void ReleaseBuffer(int newLength = -1) {
        if (newLength < 0) {
            newLength = static_cast<int>(std::char_traits<Char>::length(s_.c_str()));
        }
        s_.resize(Clamp(newLength));
    }

    // The next token after `start` (separators skipped); `start` becomes -1
    // at the end.
    CStringT Tokenize(PCXSTR separators, int& start) const {
        if (start < 0 || start >= GetLength()) {
            start = -1;
            return CStringT();
        }
        const View seps(separators == nullptr ? Empty_() : separators);
        const size_t from = s_.find_first_not_of(seps, static_cast<size_t>(start));
        if (from == String::npos) {
            start = -1;
            return CStringT();
        }
        size_t to = s_.find_first_of(seps, from);
        if (to == String::npos) {
            to = s_.size();
        }
        start = static_cast<int>(std::min(to + 1, s_.size()));
        return CStringT(s_.substr(from, to - from));
    }

private:
    static PCXSTR Empty_() {
        static const Char empty[1] = {};
        return empty;
    }
    static int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
    static int Index(size_t at) { return at == String::npos ? -1 : static_cast<int>(at); }
    size_t Checked(int index) const {
        if (index < 0 || index >= GetLength()) {
            AfxThrowInvalidArgException();
        }
        return static_cast<size_t>(index);
    }
    // A count or index cut to the string.
    size_t Clamp(int v) const { return static_cast<size_t>(std::clamp(v, 0, GetLength())); }
    CStringT& MapCase(bool upper) {
        if constexpr (std::is_same_v<Char, char16_t>) {
            upper ? plat::MakeUpperCase(s_) : plat::MakeLowerCase(s_);
        } else {
            std::u16string wide = string_detail::Widen(s_);
            upper ? plat::MakeUpperCase(wide) : plat::MakeLowerCase(wide);
            s_ = string_detail::Narrow(wide);
        }
        return *this;
    }

    String s_;
};

// The platform's wide string and back.
inline plat::WString ToWString(const CString& s) {
    return s.Str();
}
inline CString FromWString(plat::WStringView s) {
    return CString(s);
}

}  // namespace plat::fw
