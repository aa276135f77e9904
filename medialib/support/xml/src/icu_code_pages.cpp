/*
 * Converts bytes in the code pages listed in kPages to and from UTF-16 through ICU. Each
 * conversion opens its own converter with Open, installs a substitution callback, then calls ICU
 * twice: once with no buffer to learn the length, once to fill a buffer of that length. Decoding
 * turns undecodable input into "?". Encoding writes the page's own bytes for "?" in place of
 * unmappable characters and flags the loss in a LostCharacters context shared with the callback.
 * An unknown page, an ICU failure or an input longer than INT32_MAX gives nullopt.
 */
#include "icu_code_pages.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <climits>
#include <memory>

namespace mls::xml {
namespace {

// Maps a code page number to the ICU converter name to open for it; Open and IsIcuCodePage search
// it front to back.
struct IcuPage {
    int codePage;
    const char* converter;
};

// ISCII versions are ICU's script numbers: 0 Devanagari, 1 Bengali (also
// Assamese), 2 Gurmukhi, 3 Gujarati, 4 Oriya, 5 Tamil, 6 Telugu, 7 Kannada,
// 8 Malayalam.
constexpr IcuPage kPages[] = {
    {720, "ibm-720"},           {10006, "x-mac-greek"},     {10081, "x-mac-turkish"},
    {20838, "ibm-838"},         {20873, "ibm-871"},         {57002, "ISCII,version=0"},
    {57003, "ISCII,version=1"}, {57004, "ISCII,version=5"}, {57005, "ISCII,version=6"},
    {57006, "ISCII,version=1"}, {57007, "ISCII,version=4"}, {57008, "ISCII,version=7"},
    {57009, "ISCII,version=8"}, {57010, "ISCII,version=3"}, {57011, "ISCII,version=2"},
};

// Lets Converter close the ICU converter on every return, including the early failure returns in
// IcuToWide and IcuFromWide.
struct CloseConverter {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, CloseConverter>;

// A fresh converter per conversion: ISCII's is stateful.
Converter Open(int codePage) {
    for (const IcuPage& page : kPages) {
        if (page.codePage == codePage) {
            UErrorCode status = U_ZERO_ERROR;
            Converter converter(ucnv_open(page.converter, &status));
            // A failed open is dropped here, so callers only need to test for null.
            return U_SUCCESS(status) ? std::move(converter) : nullptr;
        }
    }
    return nullptr;
}

// Only these reasons are conversion errors; ICU also calls the callbacks for reset, close and
// clone, and those must pass through untouched.
bool IsSubstitution(UConverterCallbackReason reason) {
    return reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR;
}

void UndecodableToQuestionMark(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                               UConverterCallbackReason reason, UErrorCode* status) {
    if (!IsSubstitution(reason)) {
        return;
    }
    // Clearing the status tells ICU the error is handled, so conversion goes on after the written
    // "?".
    static const UChar kQuestionMark = u'?';
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kQuestionMark, 1, 0, status);
}

// Set up by IcuFromWide before the callback is installed; the callback reads questionMark and sets
// lost, and IcuFromWide reads lost after converting.
struct LostCharacters {
    std::string questionMark;  // "?" in the page
    bool lost = false;
};

void UnmappableToQuestionMark(const void* context, UConverterFromUnicodeArgs* args, const UChar*,
                              int32_t, UChar32, UConverterCallbackReason reason,
                              UErrorCode* status) {
    if (!IsSubstitution(reason)) {
        return;
    }
    // The context is the &context that IcuFromWide hands to ucnv_setFromUCallBack; ICU passes it
    // back as const void*.
    auto* lost = static_cast<LostCharacters*>(const_cast<void*>(context));
    lost->lost = true;
    *status = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, lost->questionMark.data(),
                           static_cast<int32_t>(lost->questionMark.size()), 0, status);
}

std::optional<std::string> FromUnicode(UConverter* converter, plat::WStringView wide) {
    const auto* source = reinterpret_cast<const UChar*>(wide.data());
    const auto length = static_cast<int32_t>(wide.size());
    UErrorCode status = U_ZERO_ERROR;
    const int32_t needed = ucnv_fromUChars(converter, nullptr, 0, source, length, &status);
    // With no target buffer ICU reports the needed length as U_BUFFER_OVERFLOW_ERROR, which is
    // expected here; only other failures abort.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    ucnv_fromUChars(converter, bytes.data(), needed, source, length, &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

bool IsIcuCodePage(int codePage) {
    for (const IcuPage& page : kPages) {
        if (page.codePage == codePage) {
            return true;
        }
    }
    return false;
}

std::optional<plat::WString> IcuToWide(int codePage, std::string_view bytes) {
    Converter converter = Open(codePage);
    // ICU takes lengths as int32_t, so longer input is refused rather than truncated.
    if (!converter || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Installed before the length pass so both passes substitute the same way and agree on the
    // length.
    ucnv_setToUCallBack(converter.get(), UndecodableToQuestionMark, nullptr, nullptr, nullptr,
                        &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    const auto length = static_cast<int32_t>(bytes.size());
    const int32_t needed =
        ucnv_toUChars(converter.get(), nullptr, 0, bytes.data(), length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return std::nullopt;
    }
    plat::WString wide(static_cast<size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(wide.data()), needed, bytes.data(),
                  length, &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return wide;
}

// Cleared first so *lost is false on every nullopt return.
std::optional<std::string> IcuFromWide(int codePage, plat::WStringView wide, bool* lost) {
    if (lost != nullptr) {
        *lost = false;
    }
    if (wide.size() > static_cast<size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    Converter converter = Open(codePage);
    if (!converter) {
        return std::nullopt;
    }
    LostCharacters context;
    // Run before the callback is installed, so this uses ICU's default handling to get this page's
    // bytes for "?"; a page that gives no bytes fails the whole conversion.
    const std::optional<std::string> questionMark = FromUnicode(converter.get(), u"?");
    if (!questionMark || questionMark->empty()) {
        return std::nullopt;
    }
    context.questionMark = *questionMark;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), UnmappableToQuestionMark, &context, nullptr, nullptr,
                          &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // The callback runs in both passes, so context.lost is true when any character was unmappable;
    // it is passed out only on success.
    std::optional<std::string> bytes = FromUnicode(converter.get(), wide);
    if (bytes && lost != nullptr) {
        *lost = context.lost;
    }
    return bytes;
}

}  // namespace mls::xml
