/*
 * Reads a language XML file into a map from number to text, and keeps the skin folder; both sit
 * under one mutex in a function-local singleton. Load parses the whole file before taking the
 * lock, then merges the result, so numbers already loaded keep their text. GetString copies text
 * out under the lock. ResourcePath joins the folder that was set, or the default beside the
 * program, with a relative image name.
 */
#include "dialog_strings.h"

#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "common/number_text.h"
#include "common/xml_document.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace osd {

CDialogStrings& CDialogStrings::GetInstance() {
    static CDialogStrings table;
    return table;
}

int CDialogStrings::Load(std::string_view path) {
    // The path is a narrow name in the ANSI code page, opened as given.
    TiXmlDocument document;
    if (!LoadXmlFile(document, path, TIXML_ENCODING_UNKNOWN)) {
        return -1;
    }
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || root->NoChildren() || root->ValueStr() != "strings") {
        return -1;
    }
    std::map<int32_t, std::string> loaded;
    for (const TiXmlElement* item = root->FirstChildElement("string"); item != nullptr;
         item = item->NextSiblingElement("string")) {
        // A `string` element with no id, or with no child node at all, is skipped. Otherwise the
        // value of its first child node is taken, which for plain content is the text.
        const char* id = item->Attribute("id");
        const TiXmlNode* content = item->FirstChild();
        if (id == nullptr || content == nullptr) {
            continue;
        }
        // The first definition of a number wins.
        loaded.emplace(ReadDecimalInt32(id), content->ValueStr());
    }
    std::lock_guard lock(mutex_);
    // emplace never overwrites, so a second Load only adds numbers that were not already present.
    for (auto& [number, text] : loaded) {
        texts_.emplace(number, std::move(text));
    }
    return 0;
}

std::string CDialogStrings::GetString(int32_t id) const {
    std::lock_guard lock(mutex_);
    auto found = texts_.find(id);
    return found == texts_.end() ? std::string() : found->second;
}

std::string CDialogStrings::GetFontFace() const {
    return GetString(kFontFaceStringId);
}

void CDialogStrings::SetResourceFolder(std::string_view folder) {
    std::lock_guard lock(mutex_);
    resourceFolder_.assign(folder);
    // "C:\skin" becomes "C:\skin\". An empty folder becomes "\", which is not empty, so the
    // default folder is no longer used after that.
    if (resourceFolder_.empty() || resourceFolder_.back() != '\\') {
        resourceFolder_ += '\\';
    }
}

std::string CDialogStrings::GetResourceFolder() const {
    {
        std::lock_guard lock(mutex_);
        if (!resourceFolder_.empty()) {
            return resourceFolder_;
        }
    }
    // The program's path comes in the ANSI code page; image paths are UTF-8.
    std::string program = plat::AnsiToUtf8(plat::GetModuleFileNameA());
    const size_t slash = program.rfind('\\');
    // "C:\app\run.exe" is cut to "C:\app\", giving "C:\app\media\". A path with no backslash is
    // cut to nothing, giving just "media\".
    program.erase(slash == std::string::npos ? 0 : slash + 1);
    return program + "media\\";
}

std::string CDialogStrings::ResourcePath(std::string_view relativeName) const {
    return GetResourceFolder() + std::string(relativeName);
}

void CDialogStrings::ResetForTesting() {
    std::lock_guard lock(mutex_);
    texts_.clear();
    resourceFolder_.clear();
}

}  // namespace osd
