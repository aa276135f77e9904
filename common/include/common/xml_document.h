// Safe parsing of XML text and files with TinyXML 2.6.
//
// TinyXML steps over a UTF-8 lead byte by the length the byte announces, so a
// text that ends inside a multi-byte sequence makes it read past the end of
// its buffer. Every document of outside origin (language files, the
// configuration, descriptors, server replies) is therefore parsed from a copy
// padded with zero bytes.
//
// TinyXML parses (and frees) nested elements by recursion: a document nested
// deeper than kMaxXmlDepth is refused before TinyXML sees it, as a document
// that is not well-formed. So is a file larger than kMaxXmlFileBytes.
#pragma once

#include <cstddef>
#include <string_view>

#include <tinyxml.h>

inline constexpr int kMaxXmlDepth = 256;
inline constexpr size_t kMaxXmlFileBytes = 64 * 1024 * 1024;

// Parses `text` into `document`; true when it is well-formed.
bool ParseXmlText(TiXmlDocument& document, std::string_view text, TiXmlEncoding encoding);

// Reads a file through the platform's file API (`path` in the local charset,
// Windows-form or Linux) and parses it as TinyXML's LoadFile would (line ends
// CR LF and CR become LF). False when it is missing or not well-formed.
bool LoadXmlFile(TiXmlDocument& document, std::string_view path, TiXmlEncoding encoding);

// Parses `content` exactly as LoadXmlFile parses a file that holds it.
bool ParseXmlFileContent(TiXmlDocument& document, std::string content, TiXmlEncoding encoding);
