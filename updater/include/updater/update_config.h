// The updater's configuration ("updatecfg.xml") and its version queries to
// the update server. One process-wide object; the path service takes the
// values of "${server}" and "${userdata}" from it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text_string.h"

// Results of CheckUpdate and CheckSelfUpdate.
inline constexpr int32_t UPDATE_CHECK_NEW_VERSION = 1;
inline constexpr int32_t UPDATE_CHECK_NO_UPDATE = 0;
inline constexpr int32_t UPDATE_CHECK_BAD_REPLY = -1;
inline constexpr int32_t UPDATE_CHECK_REFUSED = -2;
inline constexpr int32_t UPDATE_CHECK_REQUEST_FAILED = -3;

class CUpdateConfig {
public:
    static CUpdateConfig& GetInstance();

    // Reads the file (UTF-8 path); 0, or -1 when it cannot be read or has no
    // <updatecfg> root. Each call starts afresh: what the file does not name
    // is empty (or 0), and earlier check results are forgotten.
    int32_t Init(const CTextString& path);
    // Asks whether a newer version of the installation exists; one of the
    // UPDATE_CHECK_ results. Keeps the version the reply names.
    int32_t CheckUpdate();
    // Asks whether a newer updater exists; one of the UPDATE_CHECK_ results.
    int32_t CheckSelfUpdate();
    // Writes <mainversion> and <autoupdate> back into the file (atomically);
    // 0, or -1 when the file cannot be read, has no <updatecfg> root or
    // cannot be written. A file that would not load back with the settings
    // written is refused: -1, and the old file stays.
    int32_t Save();

    // Texts as UTF-8.
    CTextString GetUpdateServer() const;
    CTextString GetLanguage() const;
    CTextString GetAppName() const;
    CTextString GetUserdataPath() const;
    CTextString GetNewVersion() const;
    CTextString GetProgramName() const;
    CTextString GetProgramVersion() const;
    CTextString GetSelfVersion() const;
    int32_t GetLogLevel() const { return m_logLevel; }
    int32_t GetAutoUpdateFlag() const { return m_autoUpdateFlag; }
    int32_t GetUpdateResult() const { return m_updateResult; }
    int32_t GetSelfUpdateResult() const { return m_selfUpdateResult; }

    void SetProgramVersion(const CTextString& version);

    // Reads a version reply in XML form into version and flag: 0, or -1 when
    // it is no such reply.
    static int32_t ParseXmlReply(const CTextString& reply, CTextString& version, CTextString& flag);
    // Reads a version reply in text form ("version,flag[,...]"): 0, or -1.
    static int32_t ParseTextReply(const CTextString& reply, CTextString& version,
                                  CTextString& flag);

    // A version reply is a few hundred bytes: a longer one fails the request.
    static constexpr size_t kMaxReplyBytes = 1024 * 1024;

private:
    CUpdateConfig();
    CUpdateConfig(const CUpdateConfig&) = delete;
    CUpdateConfig& operator=(const CUpdateConfig&) = delete;

    // The request shared by both checks: fills m_replyText; false when it
    // could not be made or completed.
    bool Query(const CTextString& address, const char* logPrefix);
    // Maps the reply's flag to a result, logging an unknown one.
    static int32_t FlagResult(const CTextString& flag, const char* logPrefix);
    static size_t OnReplyData(char* data, size_t size, size_t count, void* self);

    CTextString m_xmlPath;
    CTextString m_programName;
    CTextString m_appName;
    CTextString m_programVersion;
    CTextString m_updateServer;
    int32_t m_logLevel = 0;
    CTextString m_updateLang;
    int32_t m_autoUpdateFlag = 0;
    CTextString m_newVersion;
    CTextString m_userdataPath;
    CTextString m_replyText;
    int32_t m_updateResult = 0;
    int32_t m_selfUpdateResult = 0;
};
