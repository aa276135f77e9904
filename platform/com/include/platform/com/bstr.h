// BSTR: the layer's counted UTF-16 text. A BSTR points at the first unit of
// the text; the 32-bit length in bytes sits just before it, and a zero unit
// follows it, so a BSTR also reads as a terminated text (it may hold zeros
// of its own). A null BSTR is the empty text to every function here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/codepage.h"

namespace plat::com {

using BSTR = char16_t*;

// A new BSTR with a copy of the text (nullptr copies to nullptr); nullptr
// when out of memory.
BSTR SysAllocString(const char16_t* text);
BSTR SysAllocStringLen(const char16_t* text, uint32_t length);  // text may be null: zeros
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);  // units
uint32_t SysStringByteLen(BSTR text);

// The text of a BSTR as a view (empty for null).
WStringView BstrView(BSTR text);

// Conversions: from and to UTF-16, UTF-8 and the ANSI code page.
BSTR BstrFromUtf16(WStringView text);
BSTR BstrFromUtf8(std::string_view text);
BSTR BstrFromAnsi(std::string_view text);
std::string BstrToUtf8(BSTR text);
std::string BstrToAnsi(BSTR text);

// An owned BSTR, freed when it goes.
class UniqueBstr {
public:
    UniqueBstr() = default;
    explicit UniqueBstr(BSTR owned) : text_(owned) {}
    UniqueBstr(UniqueBstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    UniqueBstr& operator=(UniqueBstr&& other) noexcept {
        if (this != &other) {
            SysFreeString(std::exchange(text_, std::exchange(other.text_, nullptr)));
        }
        return *this;
    }
    ~UniqueBstr() { SysFreeString(text_); }

    BSTR Get() const { return text_; }
    BSTR Release() { return std::exchange(text_, nullptr); }
    WStringView View() const { return BstrView(text_); }

private:
    BSTR text_ = nullptr;
};

}  // namespace plat::com
