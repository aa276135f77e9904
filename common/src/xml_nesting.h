// How deeply TinyXML 2.6 would nest the elements of a text, found without
// recursion, so a document too deep for TinyXML's recursive parser (and for
// the recursive destruction of its tree) is refused before TinyXML sees it.
//
// The scan follows TinyXML's own reading rules (element, attribute, text,
// comment, CDATA, declaration and unknown nodes; entity and UTF-8 steps;
// where the document's encoding switches) so that it never finds a shallower
// nesting than TinyXML would build. Where it cannot follow a text exactly it
// answers Unsure, and the text is refused as well: TinyXML would reject
// such a text or reads it in a way no well-formed file needs.
#pragma once

#include <tinyxml.h>

enum class XmlNesting { Within, TooDeep, Unsure };

// `text` as TinyXML will read it: up to its first zero byte, which must be
// followed by a few more (the padding TinyXML's reads need anyway).
XmlNesting CheckXmlNesting(const char* text, TiXmlEncoding encoding, int maxDepth);
