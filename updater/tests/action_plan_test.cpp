// The action plan: the actions built from a descriptor's <actions>.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/app_path.h"
#include "test_support.h"
#include "updater/action_cache_copy.h"
#include "updater/action_copy_file.h"
#include "updater/action_delete_file.h"
#include "updater/action_download.h"
#include "updater/action_end_process.h"
#include "updater/action_reg_com.h"
#include "updater/action_run_program.h"
#include "updater/update_xml_compare.h"

namespace {

using updater_test::LogHas;
using updater_test::TestRoot;
using updater_test::WriteFile;

// The installed side; old.txt has no downloaded counterpart, so it is the only removed item.
constexpr const char* kInstalledLists =
    "<list id=\"files\">"
    "<item id=\"bin/a.dll\" version=\"1\" mode=\"file\"/>"
    "<item id=\"old.txt\" version=\"1\"/>"
    "<item id=\"bin/b.dll\" version=\"1\"/>"
    "</list>";
// Against kInstalledLists, bin/a.dll changes from version 1 to 2 and gains mode exe, bin/b.dll is
// unchanged, and the id-less item and new.txt are new. The list "same" equals the installed one,
// so it has no changed or removed items.
constexpr const char* kDownloadedLists =
    "<list id=\"files\">"
    "<item id=\"bin/a.dll\" version=\"2\" mode=\"exe\">"
    "<srcdir>${cache}/bin/a.dll</srcdir><destdir>${app}/bin/a.dll</destdir></item>"
    "<item id=\"bin/b.dll\" version=\"1\"/>"
    "<item id=\"\" version=\"9\"/>"
    "<item id=\"new.txt\" version=\"1\"><srcdir>${userdata}/n</srcdir></item>"
    "</list>"
    "<list id=\"same\"><item id=\"s\" version=\"1\"/></list>";

class ActionPlanTest : public updater_test::UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        // The configured server root and userdata directory are what ${server} and ${userdata}
        // resolve to in the expectations below.
        updater_test::WriteConfig(TestRoot() + "/config",
                                  {"http://127.0.0.1:1/up/", TestRoot() + "/userdata"});
    }

    // Compares against the fixed lists with these <action> elements.
    bool Plan(const std::string& actions) {
        const std::string oldPath = TestRoot() + "/app/update.xml";
        const std::string newPath = TestRoot() + "/cache/update.xml";
        // Both descriptors are rewritten on every call, so each Plan is an independent comparison.
        // Compare runs on the calling thread, bypassing Start and its completion event.
        WriteFile(oldPath, std::string("<update><compare>") + kInstalledLists +
                               "<list id=\"same\"><item id=\"s\" version=\"1\"/></list>"
                               "</compare><actions/></update>");
        WriteFile(newPath, std::string("<update><compare>") + kDownloadedLists +
                               "</compare><actions>" + actions + "</actions></update>");
        CUpdateXMLCompare::GetInstance().SetXmlPaths(CTextString(oldPath), CTextString(newPath));
        return CUpdateXMLCompare::GetInstance().Compare();
    }

    std::vector<CActionBase*> Actions() { return CUpdateXMLCompare::GetInstance().GetActions(); }

    template <typename T>
    T* Only() {
        // Expects exactly one action and returns it cast to T. It returns null on a wrong count or
        // type, so callers assert before using the result.
        const auto actions = Actions();
        EXPECT_EQ(actions.size(), 1u);
        return actions.size() == 1 ? dynamic_cast<T*>(actions[0]) : nullptr;
    }

    // The roots that ${app} and ${cache} expand to, used to build the expected paths.
    static CTextString App() { return CAppPath::GetInstance().GetAppPath(); }
    static CTextString Cache() { return CAppPath::GetInstance().GetCachePath(); }
};

std::vector<std::string> Texts(const std::vector<CTextString>& texts) {
    return {texts.begin(), texts.end()};
}

// Joins each pair as "first|second" so whole lists compare in one expectation; an empty mode shows
// as a leading bar.
std::vector<std::string> Pairs(const std::vector<FilePair>& pairs) {
    std::vector<std::string> out;
    for (const FilePair& pair : pairs) {
        out.push_back(pair.first + "|" + pair.second);
    }
    return out;
}

TEST_F(ActionPlanTest, DownloadFromAFilesList) {
    ASSERT_TRUE(
        Plan("<action type=\"download\"><params><downloadroot>${server}files/</downloadroot>"
             "<savedir>${cache}</savedir><fileslist>"
             "<downloadfile><filepath>a b.txt</filepath><mode>exe</mode></downloadfile>"
             "<downloadfile><mode>exe</mode></downloadfile>"
             "<downloadfile><mode>x</mode><filepath>c.txt</filepath></downloadfile>"
             "</fileslist></params></action>"));
    auto* download = Only<CActionDownLoad>();
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->GetName(), "download");
    // A <mode> before <filepath> does not count; an entry without a path is skipped.
    EXPECT_EQ(Pairs(download->GetFiles()), (std::vector<std::string>{"exe|a b.txt", "|c.txt"}));
    // ${server} expands to the configured root, and the save directory gets a trailing backslash.
    EXPECT_EQ(download->GetDownloadRoot(), "http://127.0.0.1:1/up/files/");
    EXPECT_EQ(download->GetSaveDir(), Cache() + "\\");
    // The entry without <filepath> is logged and skipped rather than failing the plan.
    EXPECT_TRUE(LogHas("CUpdateXMLCompare::GenerateActions - do not contain filepath"));
    EXPECT_TRUE(
        LogHas("CUpdateXMLCompare::GenerateActions - GenerateActions in UpdateXMLCompare "
               "completely done."));
}

TEST_F(ActionPlanTest, EntriesFromTheComparedLists) {
    // Each action type takes its entries from the merged list "files" through a ref, whatever the
    // case of the <files> element name.
    ASSERT_TRUE(
        Plan("<action type=\"download\"><params><downloadroot>${server}</downloadroot>"
             "<savedir>${cache}</savedir><FILES ref=\"files\"/></params></action>"
             "<action type=\"deletefile\"><params><Files ref=\"files\"/></params></action>"
             "<action type=\"copyfile\"><params><files ref=\"files\"/></params></action>"
             "<action type=\"regcom\"><params><files ref=\"files\"/></params></action>"
             "<action type=\"runprogram\"><params><files ref=\"files\"/></params></action>"));
    const auto actions = Actions();
    ASSERT_EQ(actions.size(), 5u);
    auto* download = dynamic_cast<CActionDownLoad*>(actions[0]);
    ASSERT_NE(download, nullptr);
    // Download takes the changed items in downloaded document order, with their modes, including
    // the item whose id is empty.
    EXPECT_EQ(Pairs(download->GetFiles()),
              (std::vector<std::string>{"exe|bin/a.dll", "|", "|new.txt"}));

    auto* remove = dynamic_cast<CActionDeleteFile*>(actions[1]);
    ASSERT_NE(remove, nullptr);
    // Delete takes only the removed items, each placed under the app root.
    EXPECT_EQ(Texts(remove->GetPaths()), (std::vector<std::string>{App() + "/old.txt"}));

    // The copy stops at the first changed item without an id.
    auto* copy = dynamic_cast<CActionCopyFile*>(actions[2]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Pairs(copy->GetFiles()),
              (std::vector<std::string>{Cache() + "/bin/a.dll|" + App() + "/bin/a.dll"}));

    auto* reg = dynamic_cast<CActionRegCom*>(actions[3]);
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->GetName(), "register");
    // Registration lists the changed ids unchanged, without any root added.
    EXPECT_EQ(Texts(reg->GetPaths()), (std::vector<std::string>{"bin/a.dll", "", "new.txt"}));
    auto* run = dynamic_cast<CActionRunProgram*>(actions[4]);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->GetName(), "runprogram");
}

TEST_F(ActionPlanTest, EntriesWrittenInTheDescriptor) {
    // Entries are written out here instead of coming from the compared lists.
    ASSERT_TRUE(Plan(
        "<action type=\"deletefile\"><params><FILESLIST>"
        "<deletefile>${app}/x.txt</deletefile><deletefile>${userdata}/y</deletefile>"
        "<DeleteFile>${app}/not-an-entry</DeleteFile></FILESLIST></params></action>"
        "<action type=\"cachecopy\"><params><cacheroot>${cache}</cacheroot>"
        "<destroot>${app}</destroot><excluded><path>${cache}/Relauncher.exe</path></excluded>"
        "</params></action>"
        "<action type=\"copyfile\"><params><fileslist>"
        "<copyfile><srcfile>${cache}/a</srcfile><destfile>${app}/a</destfile></copyfile>"
        "<copyfile><destfile>${app}/b</destfile><srcfile>${cache}/b</srcfile></copyfile>"
        "<copyfile><srcfile>${cache}/c</srcfile></copyfile>"
        "</fileslist></params></action>"
        "<action type=\"endprocess\"><params><processes>"
        "<name> VextoraTV.exe </name><name>${app}</name></processes></params></action>"
        "<action type=\"regcom\"><params><fileslist>"
        "<registercom>${sys32}/x.dll</registercom></fileslist></params></action>"
        "<action type=\"runprogram\"><params><fileslist>"
        "<runprogram>\"${app}/Linksmith.exe\" -quiet</runprogram></fileslist></params></action>"));
    const auto actions = Actions();
    ASSERT_EQ(actions.size(), 6u);
    // ${app} and ${userdata} are expanded; the differently cased <DeleteFile> is not taken as an
    // entry, although the <FILESLIST> container itself is accepted.
    EXPECT_EQ(Texts(dynamic_cast<CActionDeleteFile&>(*actions[0]).GetPaths()),
              (std::vector<std::string>{App() + "/x.txt", TestRoot() + "/userdata/y"}));
    auto& cacheCopy = dynamic_cast<CActionCacheCopy&>(*actions[1]);
    EXPECT_EQ(cacheCopy.GetCacheRoot(), Cache());
    EXPECT_EQ(cacheCopy.GetDestRoot(), App());
    EXPECT_EQ(Texts(cacheCopy.GetExcluded()),
              (std::vector<std::string>{Cache() + "/Relauncher.exe"}));
    // A <destfile> must follow its <srcfile>.
    EXPECT_EQ(Pairs(dynamic_cast<CActionCopyFile&>(*actions[2]).GetFiles()),
              (std::vector<std::string>{Cache() + "/a|" + App() + "/a"}));
    // Names get no macro expansion (the XML reader already condenses blanks).
    EXPECT_EQ(Texts(dynamic_cast<CActionEndProcess&>(*actions[3]).GetNames()),
              (std::vector<std::string>{"VextoraTV.exe", "${app}"}));
    // ${sys32} expands to the system path.
    EXPECT_EQ(Texts(dynamic_cast<CActionRegCom&>(*actions[4]).GetPaths()),
              (std::vector<std::string>{CAppPath::GetInstance().GetSystemPath() + "/x.dll"}));
    // Quotes and arguments around the expanded macro are kept as written.
    EXPECT_EQ(Texts(dynamic_cast<CActionRunProgram&>(*actions[5]).GetPaths()),
              (std::vector<std::string>{"\"" + App() + "/Linksmith.exe\" -quiet"}));
}

// Each case has its required elements but yields no entries: the plan still succeeds, no action is
// created, and a log line names the reason.
TEST_F(ActionPlanTest, ActionsWithoutEntriesAreNotCreated) {
    struct Case {
        const char* actions;
        const char* line;
    } cases[] = {
        {"<action type=\"download\"><params><downloadroot/><savedir/><files ref=\"same\"/>"
         "</params></action>",
         "There is no DownloadAction to generates."},
        {"<action type=\"download\"><params><downloadroot/><savedir/><other/></params></action>",
         "There is no savedirElement's NextSiblingElement in DownloadAction."},
        {"<action type=\"deletefile\"><params><files ref=\"nothere\"/></params></action>",
         "There is no deleteAction to generates."},
        {"<action type=\"deletefile\"><params><list/></params></action>",
         "There is no files or fileslist element in deleteAction."},
        {"<action type=\"cachecopy\"><params><cacheroot>${cache}</cacheroot>"
         "<destroot>${app}</destroot><excluded/></params></action>",
         "There is no CacheCopyAction to generates."},
        {"<action type=\"copyfile\"><params><fileslist/></params></action>",
         "There is no CopyFileAction to generates."},
        {"<action type=\"endprocess\"><params><processes/></params></action>",
         "There is no ProcessesCopyAction to generates."},
        {"<action type=\"regcom\"><params><fileslist/></params></action>",
         "There is no RegisterActionList to generates."},
        {"<action type=\"runprogram\"><params><x/></params></action>",
         "There is no files or fileslist element in RunProgramAction."},
    };
    // Each Plan moves the previous case's actions aside, so Actions() only shows the current case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actions);
        EXPECT_TRUE(Plan(c.actions));
        EXPECT_TRUE(Actions().empty());
        EXPECT_TRUE(LogHas(std::string("CUpdateXMLCompare::GenerateActions - ") + c.line));
    }
}

// Each case lacks an element that GenerateActions requires, so Compare returns false.
TEST_F(ActionPlanTest, MissingRequiredElementsStopThePlan) {
    struct Case {
        const char* action;
        const char* line;  // empty: stops without a line
    } cases[] = {
        {"<action type=\"download\"/>",
         "There is no Params of the ChildElement in DownloadAction."},
        {"<action type=\"download\"><params><savedir/><x/></params></action>",
         "There is no downloadrootElement of the ChildElement in DownloadAction."},
        {"<action type=\"download\"><params><downloadroot/><savedir/></params></action>",
         "There is no fileslistElement of the ChildElement in DownloadAction."},
        {"<action type=\"download\"><params><downloadroot/><savedir/><fileslist/></params>"
         "</action>",
         ""},
        {"<action type=\"deletefile\"><params/></action>",
         "There is no fileslistElement of the ChildElement in DeleteAction."},
        {"<action type=\"cachecopy\"><params><cacheroot/><destroot/></params></action>",
         "There is no excluedElement of the ChildElement in CacheCopyAction."},
        {"<action type=\"copyfile\"/>",
         "There is no paramsElement of the ChildElement in CopyFileAction."},
        {"<action type=\"copyfile\"><Params><fileslist/></Params></action>",
         "There is no paramsElement of the ChildElement in CopyFileAction."},
        {"<action type=\"endprocess\"><params/></action>",
         "There is no processesElement of the ChildElement in EndProcessAction."},
        {"<action type=\"regcom\"><params/></action>",
         "There is no fileslistElement of the ChildElement in RegisterAction."},
        {"<action type=\"runprogram\"/>",
         "There is no paramsElement of the ChildElement in RunProgramAction."},
    };
    // A valid endprocess, a "Download" action with different case and an action without a type
    // (neither is built nor stops the plan), then a valid deletefile. Because the string is
    // repeated after the faulty action, exactly two actions show that planning stopped at the
    // fault.
    const std::string first =
        "<action type=\"endprocess\"><params><processes><name>a.exe</name></processes></params>"
        "</action><action type=\"Download\"/><action/>"
        "<action type=\"deletefile\"><params><fileslist><deletefile>${app}/z</deletefile>"
        "</fileslist></params></action>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // The actions built before the faulty one stay in the plan.
        EXPECT_FALSE(Plan(first + c.action + first));
        const auto actions = Actions();
        ASSERT_EQ(actions.size(), 2u);
        EXPECT_EQ(actions[0]->GetName(), "endprocess");
        EXPECT_EQ(actions[1]->GetName(), "deletefile");
        // An empty line means the case stops without a log line to check.
        if (*c.line != '\0') {
            EXPECT_TRUE(LogHas(std::string("CUpdateXMLCompare::GenerateActions - ") + c.line));
        }
    }
}

TEST_F(ActionPlanTest, EmptyActionsElementGivesAnEmptyPlan) {
    // An empty but present <actions> succeeds with no actions, unlike a missing <actions>, which
    // makes Compare fail.
    EXPECT_TRUE(Plan(""));
    EXPECT_TRUE(Actions().empty());
    EXPECT_TRUE(
        LogHas("CUpdateXMLCompare::GenerateActions - GenerateActions in UpdateXMLCompare "
               "completely done."));
}

}  // namespace
