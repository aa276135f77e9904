// Narrow and wide text of the update suite's own code: the standard strings
// with a few framework-style helpers. The classes do not know the charset of
// their bytes; callers keep UTF-8 or local-charset text in them (charset.h).
//
// A C-string pointer whose value is below 0x10000 is not text but the number
// of a string resource of the program (platform/resources.h).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

class CTextString : public std::string {
public:
    CTextString() = default;
    CTextString(const CTextString&) = default;
    CTextString(CTextString&&) noexcept = default;
    CTextString& operator=(const CTextString&) = default;
    CTextString& operator=(CTextString&&) noexcept = default;
    using std::string::operator=;

    // Null gives an empty string; a value below 0x10000 loads that resource.
    CTextString(const char* text);  // NOLINT(google-explicit-constructor)
    // Resource number as above; otherwise narrowed with WideToNarrow.
    CTextString(const char16_t* text);  // NOLINT(google-explicit-constructor)
    CTextString(const char* text, size_t length) : std::string(text, length) {}
    CTextString(size_t count, char c) : std::string(count, c) {}
    CTextString(const std::string& text) : std::string(text) {}                 // NOLINT
    CTextString(std::string&& text) noexcept : std::string(std::move(text)) {}  // NOLINT
    explicit CTextString(std::string_view text) : std::string(text) {}

    // Loads string resource `id` of the program; false when it is missing or empty.
    bool Load(uint32_t id);

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Grows its work buffer until the text fits; on a failure (no memory, a
    // format the C library rejects) the string is left unchanged.
    void FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    // After direct writes into data(): length up to the first zero byte.
    void ReleaseBuffer();

    // ASCII A-Z only; UTF-8 sequences stay as they are.
    CTextString& ToLower();

    // Negative positions and counts count as 0; ranges are cut at the end.
    CTextString Mid(int32_t position) const;
    CTextString Mid(int32_t position, int32_t count) const;
    CTextString Left(int32_t count) const;

    // Replaces every occurrence; inserted text is never searched again.
    // Returns the number of replacements (0 for a null or empty oldText).
    int32_t Replace(const char* oldText, const char* newText);
    int32_t Replace(char oldChar, char newChar);

    bool EqualsNoCase(const char* text) const;

    // Copies another string (nothing to do when it is this one).
    void Assign(const std::string& other);
    // Null clears; a pointer into this string's own text keeps its tail.
    void AssignText(const char* text);
    // Null does nothing; text from inside this string is appended safely.
    void Append(const char* text);
};

class CTextStringW : public std::u16string {
public:
    CTextStringW() = default;
    CTextStringW(const CTextStringW&) = default;
    CTextStringW(CTextStringW&&) noexcept = default;
    CTextStringW& operator=(const CTextStringW&) = default;
    CTextStringW& operator=(CTextStringW&&) noexcept = default;
    using std::u16string::operator=;

    // Resource number as for CTextString; otherwise widened with NarrowToWide.
    CTextStringW(const char* text);  // NOLINT(google-explicit-constructor)
    // Resource number as above; otherwise copied.
    CTextStringW(const char16_t* text);  // NOLINT(google-explicit-constructor)
    CTextStringW(const char16_t* text, size_t length) : std::u16string(text, length) {}
    CTextStringW(const std::u16string& text) : std::u16string(text) {}                 // NOLINT
    CTextStringW(std::u16string&& text) noexcept : std::u16string(std::move(text)) {}  // NOLINT
    explicit CTextStringW(std::u16string_view text) : std::u16string(text) {}

    bool Load(uint32_t id);
    bool EqualsNoCase(const char16_t* text) const;
};

// Compares ignoring the case of ASCII letters; returns the difference of the
// first lowered pair that differs (0 when equal). Null reads as empty.
int CompareNoCase(const char* a, const char* b);
int CompareNoCaseW(const char16_t* a, const char16_t* b);

// Latin-1 narrowing: each unit up to 255 becomes the byte of the same value;
// the text stops at the first unit above 255. Not a charset conversion.
CTextString WideToNarrow(const char16_t* text);
void WideToNarrow(const char16_t* text, CTextString& out);
// Latin-1 widening: each byte becomes the unit of the same value.
CTextStringW NarrowToWide(const char* text);
void NarrowToWide(const char* text, CTextStringW& out);
