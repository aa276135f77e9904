// Markup that CXmlDoc's edits write: escaped text, CDATA sections and the
// text of a node of each kind.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/codepage.h"

namespace mls::xml {

// "<" "&" ">" (and with XML_ESCAPE_QUOTES "'" and the double quote) as
// entities; with XML_ADD_KEEP_REFS, references already in the text stay.
plat::WString Escape(plat::WStringView text, uint32_t flags);

// The text as a CDATA section; a "]]>" inside splits it into two.
plat::WString CDataSection(plat::WStringView text);

// The markup of a node of `kind` with `text`; nullopt when there is none
// (a CDATA text holding "]]>", an element text that is no element name, or
// a kind that has no markup).
std::optional<plat::WString> NodeMarkup(uint32_t kind, plat::WStringView text);

// A name that makes a start tag the parser reads back as the same element.
bool IsElementName(plat::WStringView name);

plat::WString Decimal(int64_t value);

}  // namespace mls::xml
