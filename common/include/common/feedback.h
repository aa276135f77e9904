// The feedback reporter: tells the feedback server how an update action
// ended, as one HTTP POST whose address carries the reporting settings, a
// time stamp, a check value the server can verify with its copy of the key,
// and the caller's report parameters.
#pragma once

#include <cstdint>

#include "common/text_string.h"

// MD5 (RFC 1321) as 32 upper-case hexadecimal characters.
CTextString Md5Hex(const CTextString& text);
// The same over `length` bytes (0 digests nothing).
CTextString Md5HexData(uint32_t length, const unsigned char* bytes);
// 16 digest bytes as hexadecimal, high nibble first, "0123456789ABCDEF".
CTextString Md5DigestToHex(const unsigned char* digest);

// The settings are process-wide and shared by every Corvy object; all
// members are static, so they may be called with or without an object.
//
// Two settings have built-in defaults that a deployment (or a test) may
// replace, through the environment at the first report or the setters:
//   VXT_FEEDBACK_SERVER  report address used when none is given
//                        (default "http://feedback.vextora.example/feedback/")
//   VXT_FEEDBACK_KEY     the 17-letter key mixed into the check value
class Corvy {
public:
    // Starts the transfer library once per process; it stays started until
    // the process ends, since other threads may be sending.
    Corvy();
    ~Corvy();

    // Each stores the text (unless it already is the stored value) and
    // returns a copy of the stored value.
    static CTextString SetUser(const CTextString& user);
    static CTextString SetClientId(const CTextString& clientId);
    static CTextString SetClientVersion(const CTextString& clientVersion);
    static CTextString SetFeedbackLevel(const CTextString& levelText);
    static CTextString SetFeedbackServer(const CTextString& server);
    // Stores Md5Hex of the MAC text as the MAC digest and returns it.
    static CTextString SetMacAddr(const CTextString& macText);

    static CTextString SetDefaultFeedbackServer(const CTextString& server);
    static CTextString GetDefaultFeedbackServer();
    static CTextString SetFeedbackKey(const CTextString& key);
    // Longest time one report may take, connection included (default 30 s).
    static void SetTransferTimeout(uint32_t milliseconds);

    // The report level, read from the level text (atoi) at the first call
    // and kept from then on.
    static int32_t LoadFeedbackLevel();
    // The effective server, chosen at the first call (the given server, else
    // the default) and kept from then on.
    static CTextString LoadFeedbackServer();

    // "&mac=%s&ctime=%d&csecurity=%s" for the current time: the MAC digest,
    // the time stamp and the lower-case double MD5 of digest, stamp and key.
    static CTextString GetSecurityQuery();

    // One HTTP POST of `body` to `address`; true when the server answered
    // with a status below 400 within the time-out.
    static bool PostUrl(const CTextString& address, const CTextString& body);

    // Sends one report when the report level is 2 or more. Every value in the
    // address is URL-encoded; the parameters keep their "&" and "=" between
    // keys and values. True when the report was delivered; false when the
    // level does not allow it or the delivery failed.
    static bool ReportInstallRss(const CTextString& parameters);
    // The same, sent when the report level is at least `level`.
    static bool ReportInstallRss(int32_t level, const CTextString& parameters);
};
