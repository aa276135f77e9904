/*
 * Loads the updater settings from an <updatecfg> XML file into the process-wide CUpdateConfig. It
 * also asks the update server whether the main program or the updater itself has a newer version,
 * and writes the program version and auto-update flag back to the file. Init must run first: it
 * records the path that Save rewrites and the server address that both checks use. Each check
 * collects the reply through a size-capped callback, parses it, and stores an UPDATE_CHECK_
 * result. Save writes the file only if the printed text reads back as the same settings.
 */
#include "updater/update_config.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <tinyxml.h>

#include "common/app_path.h"
#include "common/log.h"
#include "common/number_text.h"
#include "curl_setup.h"
#include "local_text.h"
#include "platform/files.h"
#include "updater/transfer_settings.h"
#include "xml_file.h"

namespace {

// Sent as the version in the self-update query and returned unconverted by GetSelfVersion.
constexpr const char* kSelfVersion = "AutoUpdate-Kavel-V0.7.2.0";

// The first element of exactly this name in a depth-first walk in document
// order that starts at `root` itself.
TiXmlElement* FindElement(TiXmlElement* root, const char* name) {
    // The walk never leaves root's subtree. Searching "d" in <a><b><c/></b><d/></a> visits a, b,
    // c, then climbs from c to b and moves to b's sibling d.
    TiXmlElement* node = root;
    while (node != nullptr) {
        if (node->ValueStr() == name) {
            return node;
        }
        if (TiXmlElement* child = node->FirstChildElement()) {
            node = child;
            continue;
        }
        // Next sibling of the nearest ancestor (within root) that has one.
        while (node != nullptr && node != root && node->NextSiblingElement() == nullptr) {
            // The parent of the top element is the document, not an element, so ToElement yields
            // null and the walk ends.
            node = node->Parent() != nullptr ? node->Parent()->ToElement() : nullptr;
        }
        // Climbing back to root means the whole subtree was visited.
        node = (node == nullptr || node == root) ? nullptr : node->NextSiblingElement();
    }
    return nullptr;
}

void ReadText(TiXmlElement* root, const char* name, CTextString& member) {
    // A missing element leaves the member at its previous value, which is its default in
    // ConfigValues.
    if (TiXmlElement* element = FindElement(root, name)) {
        member = ElementText(element);
    }
}

void ReadNumberElement(TiXmlElement* root, const char* name, int32_t& member) {
    if (TiXmlElement* element = FindElement(root, name)) {
        member = ReadDecimalInt32(ElementText(element));
    }
}

// The settings a file gives, as Init stores them.
struct ConfigValues {
    // Every field takes the first element of its name anywhere below root, in document order.
    CTextString programName;
    CTextString appName;
    CTextString programVersion;
    CTextString updateServer;
    int32_t logLevel = 0;
    CTextString updateLang;
    int32_t autoUpdateFlag = 0;
    CTextString userdataPath;

    // The defaulted comparison checks all eight fields; ReadsBackTheSame relies on it.
    bool operator==(const ConfigValues&) const = default;
};

ConfigValues ReadValues(TiXmlElement* root) {
    ConfigValues values;
    ReadText(root, "programname", values.programName);
    ReadText(root, "appname", values.appName);
    ReadText(root, "mainversion", values.programVersion);
    ReadText(root, "server", values.updateServer);
    ReadNumberElement(root, "loglevel", values.logLevel);
    ReadText(root, "language", values.updateLang);
    ReadNumberElement(root, "autoupdate", values.autoUpdateFlag);
    ReadText(root, "userdata", values.userdataPath);
    return values;
}

void ReplaceText(TiXmlElement* element, const std::string& text) {
    // Clear removes every child, nested elements included, so the element ends up holding only the
    // new text node, which it then owns.
    element->Clear();
    element->LinkEndChild(new TiXmlText(text));
}

// The first element, when it is <updatecfg> in any letter case.
TiXmlElement* ConfigRoot(TiXmlDocument& doc) {
    // Only the document's first element is considered; a later <updatecfg> is never used.
    TiXmlElement* root = doc.FirstChildElement();
    return IsNamedNoCase(root, "updatecfg") ? root : nullptr;
}

// TinyXML's writer does not always write what its reader reads back (the
// reader drops a text's outer blanks; a byte that announces a UTF-8
// sequence swallows the entity or end tag written after it): a file is
// written only when loading it gives the settings the document holds.
bool ReadsBackTheSame(const std::string& content, const ConfigValues& expected) {
    // A printed text longer than kMaxXmlFileBytes is refused before it is parsed.
    if (content.size() > kMaxXmlFileBytes) {
        return false;
    }
    TiXmlDocument saved;
    // The text is parsed as UTF-8, the same way Init and Save load the file.
    if (!ParseXmlFileContent(saved, content, TIXML_ENCODING_UTF8)) {
        return false;
    }
    TiXmlElement* root = ConfigRoot(saved);
    return root != nullptr && ReadValues(root) == expected;
}

}  // namespace

CUpdateConfig& CUpdateConfig::GetInstance() {
    // The instance is created on the first call, and its constructor runs only then.
    static CUpdateConfig instance;
    return instance;
}

CUpdateConfig::CUpdateConfig() {
    // The path macros "${server}" and "${userdata}" take their values from here.
    CAppPath::RegisterConfigSource([] { return CUpdateConfig::GetInstance().GetUpdateServer(); },
                                   [] { return CUpdateConfig::GetInstance().GetUserdataPath(); });
}

// Returns 0, or -1 when the file does not load, has no <updatecfg> root, or throws. On failure
// every setting stays cleared but m_xmlPath is already set, so a later Save targets the new path.
int32_t CUpdateConfig::Init(const CTextString& path) {
    // A file read again, or another file, starts from nothing: a value it
    // does not name must not come from the file read before, nor a check
    // result from a server that file named.
    m_programName.clear();
    m_appName.clear();
    m_programVersion.clear();
    m_updateServer.clear();
    m_logLevel = 0;
    m_updateLang.clear();
    m_autoUpdateFlag = 0;
    m_newVersion.clear();
    m_userdataPath.clear();
    m_replyText.clear();
    m_updateResult = 0;
    m_selfUpdateResult = 0;
    m_xmlPath = path;
    try {
        TiXmlDocument doc;
        // The path arrives in UTF-8 and reaches the file system in the local charset.
        if (!LoadXmlFile(doc, ToLocal(path), TIXML_ENCODING_UTF8)) {
            WriteLog(LOG_ERROR, "CUpdateConfig::Init - Init Error = %s", path.c_str());
            return -1;
        }
        TiXmlElement* root = ConfigRoot(doc);
        if (root == nullptr) {
            WriteLog(LOG_ERROR, "CUpdateConfig::Init - Init Error ... no <updatecfg> node");
            return -1;
        }
        // The values are read into a temporary first, so an exception during reading stores none
        // of them.
        ConfigValues values = ReadValues(root);
        m_programName = std::move(values.programName);
        m_appName = std::move(values.appName);
        m_programVersion = std::move(values.programVersion);
        m_updateServer = std::move(values.updateServer);
        m_logLevel = values.logLevel;
        m_updateLang = std::move(values.updateLang);
        m_autoUpdateFlag = values.autoUpdateFlag;
        m_userdataPath = std::move(values.userdataPath);
    } catch (const std::exception& e) {
        WriteLog(LOG_ERROR, "CUpdateConfig::Init - Init Error = %s (%s)", path.c_str(), e.what());
        return -1;
    }
    WriteLog(LOG_DEBUG, "CUpdateConfig::Init - Start m_programName = %s", m_programName.c_str());
    WriteLog(LOG_DEBUG, "CUpdateConfig::Init - Start m_programVersion = %s",
             m_programVersion.c_str());
    WriteLog(LOG_DEBUG, "CUpdateConfig::Init - Start m_updateServer = %s", m_updateServer.c_str());
    WriteLog(LOG_DEBUG, "CUpdateConfig::Init - Start m_logLevel = %d", m_logLevel);
    WriteLog(LOG_DEBUG, "CUpdateConfig::Init - Start m_updateLang = %s", m_updateLang.c_str());
    WriteLog(LOG_DEBUG, "CUpdateConfig::Init - Start m_autoUpdateFlag = %d", m_autoUpdateFlag);
    WriteLog(LOG_DEBUG, "CUpdateConfig::Init - Start m_userdataPath = %s", m_userdataPath.c_str());
    WriteLog(LOG_DEBUG, "CUpdateConfig::Init - Start m_appName = %s", m_appName.c_str());
    return 0;
}

// This is libcurl's write callback; `self` is the instance passed as CURLOPT_WRITEDATA. The test
// subtracts instead of adding, so it cannot overflow while the reply stays within the cap. With a
// cap of 100, a 90-byte reply and a 20-byte chunk, 20 > 10 ends the transfer.
size_t CUpdateConfig::OnReplyData(char* data, size_t size, size_t count, void* self) {
    const size_t bytes = size * count;
    CTextString& reply = static_cast<CUpdateConfig*>(self)->m_replyText;
    if (bytes > kMaxReplyBytes - reply.size()) {
        return 0;  // libcurl ends the transfer with a write error
    }
    reply.append(data, bytes);
    return bytes;
}

// Returns true when the transfer completed, with the reply in m_replyText. Failed set-up leaves
// the reply empty; an over-long reply is dropped.
bool CUpdateConfig::Query(const CTextString& address, const char* logPrefix) {
    m_replyText.clear();
    if (!EnsureCurlReady()) {
        return false;
    }
    // The handle is cleaned up on every return path.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl || curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str()) != CURLE_OK) {
        return false;
    }
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &CUpdateConfig::OnReplyData);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, this);
    ApplyCommonOptions(curl.get());
    // An unanswering server ends the check as a failed request.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, GetTransferSettings().queryTimeoutSeconds);
    // This refuses a reply whose announced size is too large before any body arrives; the callback
    // catches a reply that announces no size.
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(kMaxReplyBytes));
    const CURLcode result = curl_easy_perform(curl.get());
    // The only writer is OnReplyData, so a write error here means the reply hit the cap.
    if (result == CURLE_WRITE_ERROR || result == CURLE_FILESIZE_EXCEEDED) {
        WriteLog(LOG_ERROR, "%s - ERROR ... reply longer than %zu bytes", logPrefix,
                 kMaxReplyBytes);
        m_replyText.clear();
        return false;
    }
    if (result != CURLE_OK) {
        WriteLog(LOG_ERROR, "%s - ERROR ... curl_easy_perform has error", logPrefix);
        return false;
    }
    return true;
}

// The flag text must match exactly: "1" means a new version, while " 1" or "01" falls through to a
// bad reply.
int32_t CUpdateConfig::FlagResult(const CTextString& flag, const char* logPrefix) {
    if (flag.EqualsNoCase("0")) {
        return UPDATE_CHECK_NO_UPDATE;
    }
    if (flag.EqualsNoCase("1")) {
        return UPDATE_CHECK_NEW_VERSION;
    }
    if (flag.EqualsNoCase("-2")) {
        return UPDATE_CHECK_REFUSED;
    }
    WriteLog(LOG_ERROR, "%s - ERROR ... Update Flag unkown %s", logPrefix, flag.c_str());
    return UPDATE_CHECK_BAD_REPLY;
}

int32_t CUpdateConfig::CheckUpdate() {
    constexpr const char* kPrefix = "CUpdateConfig::CheckUpdate";
    try {
        // The version is a query value: encoded, so a blank or "&" in it keeps the query whole.
        CTextString address = m_updateServer +
                              "version.php?version=" + EncodeQueryValue(m_programVersion) +
                              "&type=main";
        WriteLog(LOG_DEBUG, "CUpdateConfig::CheckUpdate - url = %s", address.c_str());
        m_replyText.clear();
        // After encoding, blanks can remain only in the server part; they are percent-encoded
        // here.
        if (address.find(' ', 1) != std::string::npos) {
            address.Replace(" ", "%20");
        }
        if (!Query(address, kPrefix)) {
            return m_updateResult = UPDATE_CHECK_REQUEST_FAILED;
        }
        CTextString flag;
        // The text form is tried only when XML parsing fails. Both parsers write the version into
        // m_newVersion and the flag into the local.
        if (ParseXmlReply(m_replyText, m_newVersion, flag) == -1 &&
            ParseTextReply(m_replyText, m_newVersion, flag) == -1) {
            return m_updateResult = UPDATE_CHECK_BAD_REPLY;
        }
        // Each outcome is both stored in m_updateResult and returned.
        return m_updateResult = FlagResult(flag, kPrefix);
    } catch (const std::exception& e) {
        WriteLog(LOG_ERROR, "CUpdateConfig::CheckUpdate - ERROR ... %s", e.what());
        return m_updateResult = UPDATE_CHECK_BAD_REPLY;
    }
}

// Only XML replies are accepted here. The parsed version is discarded, so m_newVersion keeps the
// main check's value.
int32_t CUpdateConfig::CheckSelfUpdate() {
    constexpr const char* kPrefix = "CUpdateConfig::CheckSelfUpdate";
    try {
        const CTextString address = m_updateServer +
                                    "version.php?version=" + EncodeQueryValue(kSelfVersion) +
                                    "&type=update";
        WriteLog(LOG_ERROR, "CUpdateConfig::CheckSelfUpdate - url = %s", address.c_str());
        if (!Query(address, kPrefix)) {
            return m_selfUpdateResult = UPDATE_CHECK_REQUEST_FAILED;
        }
        CTextString version;
        CTextString flag;
        if (ParseXmlReply(m_replyText, version, flag) == -1) {
            return m_selfUpdateResult = UPDATE_CHECK_BAD_REPLY;
        }
        return m_selfUpdateResult = FlagResult(flag, kPrefix);
    } catch (const std::exception& e) {
        WriteLog(LOG_ERROR, "CUpdateConfig::CheckSelfUpdate - ERROR ... %s", e.what());
        return m_selfUpdateResult = UPDATE_CHECK_BAD_REPLY;
    }
}

// Returns 0 or -1. The root must be <autoupdate>, and its first child element must be
// <updateinfo>. Each <updateinfo> overwrites version and flag, so the last one wins. A missing or
// empty <newversion> or <updateflag> in any of them fails the reply, though the outputs may
// already hold values from earlier ones.
int32_t CUpdateConfig::ParseXmlReply(const CTextString& reply, CTextString& version,
                                     CTextString& flag) {
    TiXmlDocument doc;
    if (!ParseXmlText(doc, reply.c_str(), TIXML_ENCODING_UTF8)) {
        // A fresh document makes sure nothing is left over from the failed UTF-8 parse.
        doc = TiXmlDocument();
        if (!ParseXmlText(doc, reply.c_str(), TIXML_ENCODING_UNKNOWN)) {
            return -1;
        }
    }
    TiXmlElement* root = doc.FirstChildElement();
    if (!IsNamedNoCase(root, "autoupdate")) {
        WriteLog(LOG_ERROR, "Error loading results, no <autoupdate> node");
        return -1;
    }
    TiXmlElement* info = root->FirstChildElement();
    if (!IsNamedNoCase(info, "updateinfo")) {
        return -1;
    }
    // Siblings with other names are skipped.
    for (; info != nullptr; info = info->NextSiblingElement("updateinfo")) {
        TiXmlElement* newVersion = info->FirstChildElement("newversion");
        if (newVersion == nullptr || *ElementText(newVersion) == '\0') {
            WriteLog(LOG_ERROR, "found <newversion> failed in request data");
            return -1;
        }
        version = ElementText(newVersion);
        WriteLog(LOG_INFO, "found <newversion> : %s successfully in request data\n",
                 version.c_str());
        TiXmlElement* updateFlag = info->FirstChildElement("updateflag");
        if (updateFlag == nullptr || *ElementText(updateFlag) == '\0') {
            WriteLog(LOG_ERROR, "Found <UpdateFlag> failed in AppServerInfoFeeds.xml");
            return -1;
        }
        flag = ElementText(updateFlag);
        WriteLog(LOG_INFO, "found <UpdateFlag> : %s  successfully in request data\n", flag.c_str());
    }
    return 0;
}

int32_t CUpdateConfig::ParseTextReply(const CTextString& reply, CTextString& version,
                                      CTextString& flag) {
    // An empty reply, or one that begins with "error", is refused.
    if (reply.empty() || reply.rfind("error", 0) == 0) {
        WriteLog(LOG_ERROR, "CUpdateConfig::CheckUpdate - ERROR ... results = %s", reply.c_str());
        return -1;
    }
    const size_t comma = reply.find(',');
    // With no comma, version and flag stay unchanged. CheckUpdate's flag is then empty, so
    // FlagResult gives a bad reply.
    if (comma == std::string::npos) {
        return 0;
    }
    // "2.1.0,1,x" gives the version "2.1.0" and the flag "1"; ",1" fails because the version is
    // empty.
    version = reply.substr(0, comma);
    if (version.empty()) {
        WriteLog(LOG_ERROR, "CUpdateConfig::CheckUpdate - ERROR ... Doesnt have splite ");
        return -1;
    }
    const size_t next = reply.find(',', comma + 1);
    flag =
        reply.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
    return 0;
}

// Reloads the file instead of writing from the members, so every other element and setting stays
// as it is on disk. Only the first <mainversion> and <autoupdate> change, and a missing one is not
// added. Returns 0 or -1.
int32_t CUpdateConfig::Save() {
    try {
        TiXmlDocument doc;
        const CTextString localPath = ToLocal(m_xmlPath);
        if (!LoadXmlFile(doc, localPath, TIXML_ENCODING_UTF8)) {
            WriteLog(LOG_ERROR, "CUpdateConfig::Save - loading Error ... %s", m_xmlPath.c_str());
            return -1;
        }
        TiXmlElement* root = ConfigRoot(doc);
        if (root == nullptr) {
            WriteLog(LOG_ERROR, "CUpdateConfig::Save - loading Error ... no <updatecfg> node");
            return -1;
        }
        if (TiXmlElement* element = FindElement(root, "mainversion")) {
            ReplaceText(element, m_programVersion);
        }
        if (TiXmlElement* element = FindElement(root, "autoupdate")) {
            ReplaceText(element, std::to_string(m_autoUpdateFlag));
        }
        const std::optional<std::string> content = PrintXmlFile(doc);
        // ReadValues on the edited tree gives the values the saved file must read back as.
        if (!content || !ReadsBackTheSame(*content, ReadValues(root))) {
            WriteLog(LOG_ERROR, "CUpdateConfig::Save - saving Error ... %s would not read back",
                     m_xmlPath.c_str());
            return -1;
        }
        // The file is written only after the read-back check has passed.
        if (!plat::fs::WriteFileAtomic(localPath, *content)) {
            WriteLog(LOG_ERROR, "CUpdateConfig::Save - saving Error ... %s", m_xmlPath.c_str());
            return -1;
        }
        return 0;
    } catch (const std::exception& e) {
        WriteLog(LOG_ERROR, "CUpdateConfig::Save - saving Error ... %s (%s)", m_xmlPath.c_str(),
                 e.what());
        return -1;
    }
}

CTextString CUpdateConfig::GetUpdateServer() const {
    // Each getter treats its member as local-charset text and returns it converted to UTF-8.
    return ToUtf8(m_updateServer);
}

CTextString CUpdateConfig::GetLanguage() const {
    return ToUtf8(m_updateLang);
}

CTextString CUpdateConfig::GetAppName() const {
    return ToUtf8(m_appName);
}

CTextString CUpdateConfig::GetUserdataPath() const {
    return ToUtf8(m_userdataPath);
}

CTextString CUpdateConfig::GetNewVersion() const {
    // Set only by CheckUpdate; it is empty after Init.
    return ToUtf8(m_newVersion);
}

CTextString CUpdateConfig::GetProgramName() const {
    return ToUtf8(m_programName);
}

CTextString CUpdateConfig::GetProgramVersion() const {
    return ToUtf8(m_programVersion);
}

CTextString CUpdateConfig::GetSelfVersion() const {
    return CTextString(kSelfVersion);
}

void CUpdateConfig::SetProgramVersion(const CTextString& version) {
    // The version is stored as given, with no charset conversion. The next Save writes it, and the
    // next CheckUpdate sends it.
    m_programVersion = version;
}
