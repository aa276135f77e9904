// The process-wide table of user-visible texts, loaded from a language file
// ("strings.xml": a root `strings` holding `string` elements with a decimal
// `id` and a UTF-8 text). Load before starting worker threads; afterwards the
// table is only read, from any thread.
#pragma once

#include <cstdint>
#include <map>

#include "common/text_string.h"

class CLanguageTable {
public:
    static CLanguageTable& GetInstance();

    // Adds the texts of a language file (UTF-8 path); numbers already in the
    // table keep their text. 0 when read, -1 when the file cannot be read or
    // parsed or its root is not a `strings` element with children.
    int32_t Load(const CTextString& path);

    // The text for `id`, or an empty text. The reference stays valid for the
    // life of the process.
    const CTextString& GetString(int32_t id) const;

private:
    CLanguageTable() = default;
    std::map<int32_t, CTextString> m_strings;
};
