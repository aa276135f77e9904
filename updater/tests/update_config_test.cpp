// The configuration file and the version queries to the update server.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "common/app_path.h"
#include "common/log.h"
#include "test_support.h"
#include "update_server/update_server.h"
#include "updater/transfer_settings.h"
#include "updater/update_config.h"

namespace {

using standin::Reply;
using updater_test::LogHas;
using updater_test::ReadFile;
using updater_test::TestRoot;
using updater_test::WriteFile;

// Wraps update-info elements in the <autoupdate> root behind an XML declaration, the form of a
// server reply.
std::string XmlReply(const std::string& infos) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><autoupdate>" + infos + "</autoupdate>";
}

// One <updateinfo> with this version and flag text; empty strings give empty elements.
std::string Info(const std::string& version, const std::string& flag) {
    return "<updateinfo><newversion>" + version + "</newversion><updateflag>" + flag +
           "</updateflag></updateinfo>";
}

class UpdateConfigTest : public updater_test::UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        // No configuration is written here, because several tests check how Init handles their own
        // files.
        ASSERT_TRUE(server_.Start());
    }

    CUpdateConfig& Config() { return CUpdateConfig::GetInstance(); }

    standin::UpdateServer server_{standin::ServerOptions{}};
};

// Inner names match exactly at any depth: <appname> inside <group> is found, but <Server> is not
// <server>. The root <UpdateCfg> is still accepted, a comment before it is skipped, "3x" reads as
// 3 and an empty <autoupdate/> gives 0. The self version is not read from the file.
TEST_F(UpdateConfigTest, ReadsValuesByExactNameAtAnyDepth) {
    const std::string path = TestRoot() + "/cfg/updatecfg.xml";
    WriteFile(path,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- installed by setup -->\n"
              "<UpdateCfg><group><appname>VextoraTV.exe</appname></group>"
              "<Server>http://wrong/</Server><mainversion>2.0.1</mainversion>"
              "<loglevel>3x</loglevel><autoupdate/><language>Chinese (Simple)</language>"
              "<userdata>C:/Users/a/Vextora</userdata></UpdateCfg>");
    ASSERT_EQ(Config().Init(CTextString(path)), 0);
    EXPECT_EQ(Config().GetAppName(), "VextoraTV.exe");
    EXPECT_EQ(Config().GetUpdateServer(), "");  // <Server> is not <server>
    EXPECT_EQ(Config().GetProgramVersion(), "2.0.1");
    EXPECT_EQ(Config().GetLogLevel(), 3);
    EXPECT_EQ(Config().GetAutoUpdateFlag(), 0);
    EXPECT_EQ(Config().GetLanguage(), "Chinese (Simple)");
    EXPECT_EQ(Config().GetUserdataPath(), "C:/Users/a/Vextora");
    // Init also hands the user data path to CAppPath.
    EXPECT_EQ(CAppPath::GetInstance().GetUserdataPath(), "C:/Users/a/Vextora");
    EXPECT_EQ(Config().GetSelfVersion(), "AutoUpdate-Kavel-V0.7.2.0");
    EXPECT_TRUE(LogHas("CUpdateConfig::Init - Start m_logLevel = 3"));
    EXPECT_TRUE(LogHas("CUpdateConfig::Init - Start m_appName = VextoraTV.exe"));
}

// A missing file, a wrong root and malformed XML each make Init return -1; the first two also log
// why.
TEST_F(UpdateConfigTest, UnreadableConfigurationFails) {
    const std::string missing = TestRoot() + "/cfg/none.xml";
    EXPECT_EQ(Config().Init(CTextString(missing)), -1);
    EXPECT_TRUE(LogHas("CUpdateConfig::Init - Init Error = " + missing));

    const std::string wrongRoot = TestRoot() + "/cfg/wrong.xml";
    WriteFile(wrongRoot, "<config><server>x</server></config>");
    EXPECT_EQ(Config().Init(CTextString(wrongRoot)), -1);
    EXPECT_TRUE(LogHas("CUpdateConfig::Init - Init Error ... no <updatecfg> node"));

    const std::string malformed = TestRoot() + "/cfg/bad.xml";
    WriteFile(malformed, "<updatecfg><server>x</updatecfg>");
    EXPECT_EQ(Config().Init(CTextString(malformed)), -1);
}

// Init starts from empty values, so loading a file with only <appname> clears every other setting,
// along with the new version and result of the earlier check.
TEST_F(UpdateConfigTest, ReadingAnotherFileForgetsTheFirstFilesValues) {
    updater_test::WriteConfig(TestRoot() + "/first", {server_.BaseUrl(), TestRoot() + "/user"});
    server_.Script("version.php", {Reply::Content(XmlReply(Info("1.1", "1")))});
    ASSERT_EQ(Config().CheckUpdate(), UPDATE_CHECK_NEW_VERSION);
    ASSERT_EQ(Config().GetNewVersion(), "1.1");

    const std::string second = TestRoot() + "/second/updatecfg.xml";
    WriteFile(second, "<updatecfg><appname>Other.exe</appname></updatecfg>");
    ASSERT_EQ(Config().Init(CTextString(second)), 0);
    EXPECT_EQ(Config().GetAppName(), "Other.exe");
    EXPECT_EQ(Config().GetUpdateServer(), "");
    EXPECT_EQ(Config().GetUserdataPath(), "");
    EXPECT_EQ(Config().GetProgramVersion(), "");
    EXPECT_EQ(Config().GetLanguage(), "");
    EXPECT_EQ(Config().GetAutoUpdateFlag(), 0);
    EXPECT_EQ(Config().GetNewVersion(), "");
    EXPECT_EQ(Config().GetUpdateResult(), 0);
}

// One scripted reply to version.php, and what CheckUpdate must return, keep and log for it.
struct ReplyCase {
    const char* name;
    std::string reply;
    int32_t result;
    const char* version;  // the new version afterwards
    const char* logLine;  // a line the check must write, or empty
};

// Results seen here are 1 for a new version, 0 for no update, -2 for refused and -1 for anything
// else. XML replies use the last <updateinfo>, need it as the root's first child and need exact
// inner names. Malformed XML, or XML without a version, is read again as "version,flag" text,
// where anything after a second comma is ignored. Flags are compared as whole text, so "01" and "
// 1" are unknown.
TEST_F(UpdateConfigTest, MainCheckReadsXmlOrTextReplies) {
    const ReplyCase cases[] = {
        {"xml, new version", XmlReply(Info("2.1.0", "1")), 1, "2.1.0",
         "found <newversion> : 2.1.0 successfully in request data\n"},
        {"xml, no update", XmlReply(Info("2.1.0", "0")), 0, "2.1.0", ""},
        {"xml, refused", XmlReply(Info("2.1.0", "-2")), -2, "2.1.0", ""},
        {"xml, the last updateinfo wins", XmlReply(Info("2.0", "0") + Info("2.2", "1")), 1, "2.2",
         ""},
        {"xml flag 01", XmlReply(Info("2.1.0", "01")), -1, "2.1.0",
         "CUpdateConfig::CheckUpdate - ERROR ... Update Flag unkown 01"},
        {"xml without a version, read again as text", XmlReply(Info("", "1")), -1, "",
         "CUpdateConfig::CheckUpdate - ERROR ... Update Flag unkown "},
        {"xml whose first child is not updateinfo", XmlReply("<other/>" + Info("2.1.0", "1")), -1,
         "", ""},
        {"xml without a flag", XmlReply("<updateinfo><newversion>2.3</newversion></updateinfo>"),
         -1, "2.3", "Found <UpdateFlag> failed in AppServerInfoFeeds.xml"},
        {"malformed xml, read again as text", "<autoupdate><updateinfo>", -1, "",
         "CUpdateConfig::CheckUpdate - ERROR ... Update Flag unkown "},
        {"outer names in any case, inner ones exact",
         "<AUTOUPDATE><UpdateInfo><newversion>3.0</newversion><updateflag>1</updateflag>"
         "</UpdateInfo></AUTOUPDATE>",
         1, "3.0", ""},
        {"inner names are exact", XmlReply("<updateinfo><NewVersion>3.0</NewVersion></updateinfo>"),
         -1, "", "found <newversion> failed in request data"},
        {"text", "2.1.0,1", 1, "2.1.0", ""},
        {"text with a tail", "2.1.0,0,x", 0, "2.1.0", ""},
        {"text flag with a blank", "2.1.0, 1", -1, "2.1.0",
         "CUpdateConfig::CheckUpdate - ERROR ... Update Flag unkown  1"},
        {"text without a comma", "2.1.0", -1, "",
         "CUpdateConfig::CheckUpdate - ERROR ... Update Flag unkown "},
        {"text without a version", ",1", -1, "",
         "CUpdateConfig::CheckUpdate - ERROR ... Doesnt have splite "},
        {"text error", "error: database", -1, "",
         "CUpdateConfig::CheckUpdate - ERROR ... results = error: database"},
        {"empty", "", -1, "", "CUpdateConfig::CheckUpdate - ERROR ... results = "},
    };
    updater_test::WriteConfig(TestRoot() + "/cfg", {server_.BaseUrl(), TestRoot() + "/user"});
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty log and version, so stale ones cannot pass.
        CloseLog();
        // The file is removed only after CloseLog, so the next message opens a new, empty log.
        std::filesystem::remove(TestRoot() + "/work/AutoUpdateLog.log");
        // Rewriting the configuration reloads it through Init, which clears the new version left
        // by the previous case.
        updater_test::WriteConfig(TestRoot() + "/cfg", {server_.BaseUrl(), TestRoot() + "/user"});
        server_.Script("version.php", {Reply::Content(c.reply)});
        EXPECT_EQ(Config().CheckUpdate(), c.result);
        // The result is also kept, and GetUpdateResult returns the same value.
        EXPECT_EQ(Config().GetUpdateResult(), c.result);
        // Skipped only for failing cases that expect no version, where whatever version is kept
        // goes unchecked.
        if (c.result >= 0 || *c.version != '\0') {
            EXPECT_EQ(Config().GetNewVersion(), c.version);
        }
        if (*c.logLine != '\0') {
            EXPECT_TRUE(LogHas(c.logLine)) << c.logLine;
        }
    }
}

// CheckSelfUpdate reads XML only: the "0.8,1" text that CheckUpdate would accept gives -1 here. It
// queries with the fixed self version and type=update.
TEST_F(UpdateConfigTest, SelfCheckReadsXmlOnly) {
    updater_test::WriteConfig(TestRoot() + "/cfg", {server_.BaseUrl(), TestRoot() + "/user"});
    server_.Script("version.php",
                   {Reply::Content(XmlReply(Info("0.8", "1"))), Reply::Content("0.8,1"),
                    Reply::Content(XmlReply(Info("0.8", "x")))});
    EXPECT_EQ(Config().CheckSelfUpdate(), 1);
    EXPECT_EQ(Config().GetNewVersion(), "");  // the self version is not kept
    EXPECT_EQ(Config().CheckSelfUpdate(), -1);
    EXPECT_EQ(Config().CheckSelfUpdate(), -1);
    EXPECT_EQ(Config().GetSelfUpdateResult(), -1);
    EXPECT_TRUE(LogHas("CUpdateConfig::CheckSelfUpdate - ERROR ... Update Flag unkown x"));
    const auto requests = server_.RequestsFor("version.php");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].query, "version=AutoUpdate-Kavel-V0.7.2.0&type=update");
    EXPECT_TRUE(LogHas("CUpdateConfig::CheckSelfUpdate - url = " + server_.BaseUrl() +
                       "version.php?version=AutoUpdate-Kavel-V0.7.2.0&type=update"));
}

TEST_F(UpdateConfigTest, QueryValuesAreEncoded) {
    // A blank or "&" in the installed version must not split the query, and
    // a blank in the server address is sent as %20.
    {
        updater_test::ConfigValues values{server_.BaseUrl() + "up date/", TestRoot() + "/user"};
        // "&amp;" is the XML escape of "&", so the loaded version is "1.0 beta&x", sent as
        // 1.0%20beta%26x.
        values.mainVersion = "1.0 beta&amp;x";
        updater_test::WriteConfig(TestRoot() + "/cfg", values);
    }
    server_.Script("up date/version.php", {Reply::Content("1.1,1")});
    EXPECT_EQ(Config().CheckUpdate(), 1);
    const auto requests = server_.RequestsFor("up date/version.php");
    ASSERT_EQ(requests.size(), 1u);
    // type=main marks the main program's check, against type=update for the self check.
    EXPECT_EQ(requests[0].target, "/up%20date/version.php?version=1.0%20beta%26x&type=main");
}

// Transport failures give -3: a reply that stalls past the one-second query time-out, a dropped
// reply and a server no longer listening.
TEST_F(UpdateConfigTest, FailedRequestsGiveMinus3) {
    TransferSettings settings;
    settings.queryTimeoutSeconds = 1;
    SetTransferSettings(settings);
    updater_test::WriteConfig(TestRoot() + "/cfg", {server_.BaseUrl(), TestRoot() + "/user"});
    // A server that stops answering: the query's time-out ends it.
    server_.Script("version.php", {Reply::StallAfter(2, "2.0,1"), Reply::DropAfter(2, "2.0,1")});
    EXPECT_EQ(Config().CheckUpdate(), -3);
    EXPECT_TRUE(LogHas("CUpdateConfig::CheckUpdate - ERROR ... curl_easy_perform has error"));
    server_.ReleaseStalls();
    EXPECT_EQ(Config().CheckSelfUpdate(), -3);
    EXPECT_TRUE(LogHas("CUpdateConfig::CheckSelfUpdate - ERROR ... curl_easy_perform has error"));
    // Nobody listening.
    server_.Stop();
    EXPECT_EQ(Config().CheckUpdate(), -3);
}

TEST_F(UpdateConfigTest, HttpsChecksTheServerCertificate) {
    const std::string cert = TestRoot() + "/tls/cert.pem";
    const std::string key = TestRoot() + "/tls/key.pem";
    std::filesystem::create_directories(TestRoot() + "/tls");
    // Makes a self-signed certificate and key; a server started with them serves https.
    ASSERT_TRUE(standin::WriteSelfSignedCertificate(cert, key));
    standin::ServerOptions options;
    options.certFile = cert;
    options.keyFile = key;
    standin::UpdateServer secure(options);
    ASSERT_TRUE(secure.Start());
    ASSERT_EQ(secure.BaseUrl().rfind("https://", 0), 0u);
    secure.Script("version.php", {Reply::Content("2.0,1"), Reply::Content("2.0,1")});
    updater_test::WriteConfig(TestRoot() + "/cfg", {secure.BaseUrl(), TestRoot() + "/user"});

    // An unknown certificate is refused.
    EXPECT_EQ(Config().CheckUpdate(), -3);
    // Trusted through the CA setting, the same server answers.
    TransferSettings settings;
    settings.caFile = cert;
    SetTransferSettings(settings);
    EXPECT_EQ(Config().CheckUpdate(), 1);
    // Only one request reached version.php, so the refused check failed before the server took any
    // request.
    EXPECT_EQ(secure.RequestsFor("version.php").size(), 1u);
}

// Save rereads the file and rewrites only <mainversion> and <autoupdate>, so comments, unknown
// elements and changes made since Init survive. "07" comes back as 7 because the flag is saved as
// its parsed number.
TEST_F(UpdateConfigTest, SaveWritesTheTwoValuesAndKeepsTheRest) {
    const std::string path = TestRoot() + "/cfg/updatecfg.xml";
    WriteFile(path,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- keep me -->\n"
              "<updatecfg><mainversion>1.0</mainversion><autoupdate>07</autoupdate>"
              "<server>http://x/</server><custom a=\"1\">text</custom></updatecfg>\n");
    // The mode is checked after saving: the rewritten file must keep 0640.
    chmod(path.c_str(), 0640);
    ASSERT_EQ(Config().Init(CTextString(path)), 0);
    // Changed by someone else since it was read: the change survives.
    std::string content = ReadFile(path);
    // A zero-length replace inserts <added> just before <custom>, as another writer would.
    content.replace(content.find("<custom"), 0, "<added>yes</added>");
    WriteFile(path, content);

    Config().SetProgramVersion("2.1.0");
    ASSERT_EQ(Config().Save(), 0);
    const std::string saved = ReadFile(path);
    EXPECT_NE(saved.find("<mainversion>2.1.0</mainversion>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<autoupdate>7</autoupdate>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<!-- keep me -->"), std::string::npos);
    EXPECT_NE(saved.find("<added>yes</added>"), std::string::npos);
    EXPECT_NE(saved.find("<custom a=\"1\">text</custom>"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    // Nothing is left beside it.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TestRoot() + "/cfg")) {
        (void)entry;
        ++files;
    }
    // Only the configuration itself may remain in the folder after Save.
    EXPECT_EQ(files, 1u);

    // Reading it again gives the saved values; missing elements stay missing.
    ASSERT_EQ(Config().Init(CTextString(path)), 0);
    EXPECT_EQ(Config().GetProgramVersion(), "2.1.0");
    EXPECT_EQ(Config().GetAutoUpdateFlag(), 7);
    // The file had no <userdata>, and Save did not add one.
    EXPECT_EQ(saved.find("<userdata>"), std::string::npos);
}

// A saved file loads back with the settings saved; what TinyXML's writer
// would not write faithfully is refused before anything is written.
TEST_F(UpdateConfigTest, SaveWritesOnlyWhatLoadsBackTheSame) {
    // Each case loads a file, optionally sets a new version, then saves. A saved file must load
    // back with the same version, server and app name. A refused save leaves the file byte for
    // byte as it was and logs that it would not read back.
    const struct {
        const char* what;
        std::string file;
        const char* version;  // set before saving, or null
        bool saved;
    } cases[] = {
        // A byte that is no UTF-8 before a control character: the entity
        // written for the control character must not make the file unreadable.
        {"no UTF-8 lead, then a control character",
         "<updatecfg>\xFE\x08"
         "e></updatecfg>",
         nullptr, true},
        {"a text that looks like an entity once unescaped",
         "<updatecfg><mainversion>1</mainversion><server>&amp;#x41;</server></updatecfg>", nullptr,
         true},
        {"a four-byte lead that would swallow the entity written after it",
         "<updatecfg><mainversion>1</mainversion><appname>\xF0\x08"
         "ab</appname></updatecfg>",
         nullptr, false},
        {"a new version ending in a lead byte that would swallow the end tag",
         "<updatecfg><mainversion>1</mainversion></updatecfg>", "2.0\xF0", false},
        {"a new version with a leading blank, which reading drops",
         "<updatecfg><mainversion>1</mainversion></updatecfg>", " 2.0", false},
    };
    const std::string path = TestRoot() + "/cfg/updatecfg.xml";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.file);
        ASSERT_EQ(Config().Init(CTextString(path)), 0);
        if (c.version != nullptr) {
            Config().SetProgramVersion(c.version);
        }
        // Values are captured before Save so the reloaded ones can be compared with them.
        const CTextString version = Config().GetProgramVersion();
        const CTextString server = Config().GetUpdateServer();
        const CTextString appName = Config().GetAppName();
        EXPECT_EQ(Config().Save(), c.saved ? 0 : -1);
        if (!c.saved) {
            // The file must still hold its original text, so nothing was written.
            EXPECT_EQ(ReadFile(path), c.file);
            EXPECT_TRUE(
                LogHas("CUpdateConfig::Save - saving Error ... " + path + " would not read back"));
            continue;
        }
        ASSERT_EQ(Config().Init(CTextString(path)), 0) << ReadFile(path);
        EXPECT_EQ(Config().GetProgramVersion(), version);
        EXPECT_EQ(Config().GetUpdateServer(), server);
        EXPECT_EQ(Config().GetAppName(), appName);
    }
}

// Save reloads the file instead of reusing what Init read, so giving it another root or deleting
// it makes Save return -1 and log the loading error.
TEST_F(UpdateConfigTest, SaveFailsOnAnUnreadableFile) {
    const std::string path = TestRoot() + "/cfg/updatecfg.xml";
    WriteFile(path, "<updatecfg><mainversion>1.0</mainversion></updatecfg>");
    ASSERT_EQ(Config().Init(CTextString(path)), 0);
    WriteFile(path, "<other/>");
    EXPECT_EQ(Config().Save(), -1);
    EXPECT_TRUE(LogHas("CUpdateConfig::Save - loading Error ... no <updatecfg> node"));
    std::filesystem::remove(path);
    EXPECT_EQ(Config().Save(), -1);
    EXPECT_TRUE(LogHas("CUpdateConfig::Save - loading Error ... " + path));
}

}  // namespace
