/*
 * Loads numbered strings from an XML file into one process-wide table and looks them up by number.
 * Load converts the UTF-8 path to the local charset before opening the file. It accepts only a
 * root element named strings that has at least one child. Each string element with both an id
 * attribute and a first child node is added.
 */
#include "common/language_table.h"

#include <tinyxml.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "common/charset.h"
#include "common/number_text.h"
#include "common/xml_document.h"
#include "platform/files.h"

namespace {}  // namespace

CLanguageTable& CLanguageTable::GetInstance() {
    static CLanguageTable table;
    return table;
}

int32_t CLanguageTable::Load(const CTextString& path) {
    CTextString localPath;
    Utf8ToLocal(path, GetLocalCharsetName(), localPath);
    TiXmlDocument document;
    if (!LoadXmlFile(document, localPath, TIXML_ENCODING_UTF8)) {
        return -1;
    }
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || root->FirstChild() == nullptr || root->ValueStr() != "strings") {
        return -1;
    }
    for (const TiXmlElement* entry = root->FirstChildElement("string"); entry != nullptr;
         entry = entry->NextSiblingElement("string")) {
        // The id goes through ReadDecimalInt32, so non-numeric ids all read as 0. Because emplace
        // keeps the earlier entry, only the first of them stays.
        const char* id = entry->Attribute("id");
        const TiXmlNode* text = entry->FirstChild();
        if (id == nullptr || text == nullptr) {
            continue;
        }
        // The first definition of a number wins.
        m_strings.emplace(ReadDecimalInt32(id), CTextString(text->ValueStr()));
    }
    // Loading again merges into the existing table, and numbers already present keep their earlier
    // text.
    return 0;
}

const CTextString& CLanguageTable::GetString(int32_t id) const {
    static const CTextString kEmpty;
    const auto it = m_strings.find(id);
    // kEmpty lives for the whole program, so a reference returned for an unknown number stays
    // valid.
    return it == m_strings.end() ? kEmpty : it->second;
}
