// What a hostile or broken update server can send: replies too long to keep
// in memory and documents nested too deeply for the XML parser. Each ends in
// the caller's usual failure (result code, log line, event), never a crash.
#include <gtest/gtest.h>

#include <string>

#include "common/xml_document.h"
#include "test_support.h"
#include "update_server/update_server.h"
#include "updater/update_config.h"
#include "updater/update_xml_compare.h"

namespace {

using standin::Reply;
using updater_test::LogHas;
using updater_test::TestRoot;
using updater_test::WriteFile;

std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<x>";
    }
    return text;
}

class HostileServer : public updater_test::UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        ASSERT_TRUE(server_.Start());
        updater_test::WriteConfig(TestRoot() + "/cfg", {server_.BaseUrl(), TestRoot() + "/user"});
    }
    CUpdateConfig& Config() { return CUpdateConfig::GetInstance(); }
    standin::UpdateServer server_{standin::ServerOptions{}};
};

TEST_F(HostileServer, ReplyOverTheCapFailsTheRequest) {
    const std::string info =
        "<updateinfo><newversion>9.9</newversion><updateflag>1</updateflag></updateinfo>";
    // A well-formed reply that is only too long: blanks inside the root.
    const std::string padding(CUpdateConfig::kMaxReplyBytes, ' ');
    const std::string longReply = "<autoupdate>" + info + padding + "</autoupdate>";
    for (const Reply& reply : {Reply::Content(longReply), Reply::Chunked(longReply)}) {
        server_.Script("version.php", {reply, reply});
        EXPECT_EQ(Config().CheckUpdate(), -3);
        EXPECT_EQ(Config().CheckSelfUpdate(), -3);
    }
    EXPECT_TRUE(LogHas("CUpdateConfig::CheckUpdate - ERROR ... reply longer than 1048576 bytes"));
    // Just under the cap is still read.
    const std::string fits = "<autoupdate>" + info +
                             std::string(CUpdateConfig::kMaxReplyBytes - 200, ' ') +
                             "</autoupdate>";
    server_.Script("version.php", {Reply::Content(fits)});
    EXPECT_EQ(Config().CheckUpdate(), 1);
}

TEST_F(HostileServer, DeeplyNestedReplyIsABadReply) {
    for (int depth : {kMaxXmlDepth + 1, 40000}) {
        server_.Script("version.php",
                       {Reply::Content("<autoupdate>" + Nested(depth) + "</autoupdate>")});
        EXPECT_EQ(Config().CheckUpdate(), -1) << depth;
    }
}

TEST_F(HostileServer, DeeplyNestedDescriptorFailsTheComparison) {
    const std::string installed =
        "<update><compare><list id=\"l\"><item id=\"a\" version=\"1\"/></list></compare>"
        "<actions/></update>";
    WriteFile(TestRoot() + "/app/update.xml", installed);
    WriteFile(TestRoot() + "/cache/update.xml",
              "<update><compare>" + Nested(40000) + "</compare></update>");
    CUpdateXMLCompare& compare = CUpdateXMLCompare::GetInstance();
    compare.SetXmlPaths(CTextString(TestRoot() + "/app/update.xml"),
                        CTextString(TestRoot() + "/cache/update.xml"));
    EXPECT_FALSE(compare.Compare());
}

}  // namespace
