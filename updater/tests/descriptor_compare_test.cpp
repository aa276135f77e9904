// Descriptor comparison: which items of each list are changed or removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "updater/update_events.h"
#include "updater/update_xml_compare.h"

namespace {

using updater_test::TestRoot;
using updater_test::WriteFile;

// Items written compactly as "id:version" (a missing ":" leaves the version
// empty; "-" for an item without an id attribute).
std::string ListXml(const std::string& id, const std::string& items) {
    // Each whitespace-separated word of items becomes one item element, in order. For example,
    // "a:1 -:2" gives an item with id "a" and version "1", then an item with no id attribute and
    // version "2". An empty items string gives a list element holding no items.
    std::ostringstream xml;
    xml << "<list id=\"" << id << "\">";
    std::istringstream words(items);
    std::string word;
    while (words >> word) {
        // Without a colon, find returns npos, so substr(0, npos) takes the whole word as the id
        // and the version stays empty.
        const size_t colon = word.find(':');
        const std::string itemId = word.substr(0, colon);
        const std::string version = colon == std::string::npos ? "" : word.substr(colon + 1);
        xml << "<item";
        // "-" leaves out the id attribute entirely rather than writing an empty one, so the cases
        // can cover items that have no id at all.
        if (itemId != "-") {
            xml << " id=\"" << itemId << "\"";
        }
        // Every generated item carries the same mode. ModeTakesNoPartAndItemTextsAreKept shows
        // that mode plays no part in deciding whether an item changed.
        xml << " version=\"" << version << "\" mode=\"file\"/>";
    }
    xml << "</list>";
    return xml.str();
}

// The default empty actions element matters because a descriptor without one fails the comparison,
// as MissingPartsFailTheComparison checks.
std::string Descriptor(const std::string& lists, const std::string& actions = "<actions/>") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update><compare>" + lists + "</compare>" +
           actions + "</update>\n";
}

// Ids joins item ids with single spaces in vector order and writes "-" for an empty id. So ""
// means no items, and the expected strings read like the ListXml input.
std::string Ids(const std::vector<UpdateItem>& items) {
    std::string ids;
    for (const UpdateItem& item : items) {
        ids +=
            (ids.empty() ? "" : " ") + (item.id.empty() ? std::string("-") : std::string(item.id));
    }
    return ids;
}

class DescriptorCompareTest : public updater_test::UpdaterTest {
protected:
    // Writes both descriptors and compares them.
    bool CompareTexts(const std::string& installed, const std::string& downloaded) {
        const std::string oldPath = TestRoot() + "/app/update.xml";
        const std::string newPath = TestRoot() + "/cache/update.xml";
        if (!installed.empty()) {
            WriteFile(oldPath, installed);
        }
        if (!downloaded.empty()) {
            WriteFile(newPath, downloaded);
        }
        // The comparer is a single shared instance. Each call sets new paths and replaces its
        // results, so a later GetLists reads the outcome of this call.
        CUpdateXMLCompare& compare = CUpdateXMLCompare::GetInstance();
        compare.SetXmlPaths(CTextString(oldPath), CTextString(newPath));
        return compare.Compare();
    }
};

// changed and removed hold the expected Ids output for the one result list.
struct MergeCase {
    const char* name;
    const char* installed;
    const char* downloaded;
    const char* changed;
    const char* removed;
};

TEST_F(DescriptorCompareTest, ChangedAndRemovedItemsPerList) {
    // In the second case, changed follows the downloaded document order: b has a new version and e
    // is new, while a and z are unchanged. c exists only on the installed side, so it is removed.
    // In the duplicate case, the downloaded x pairs with one installed x, and the other installed
    // x counts as removed.
    const MergeCase cases[] = {
        {"identical lists", "a:1 b:1", "a:1 b:1", "", ""},
        {"changed, new and removed, in document order", "z:1 c:1 a:1 b:1", "b:2 e:1 a:1 z:1", "b e",
         "c"},
        {"versions compare byte by byte", "a:1.0 b:x c:1", "a:1.0 b:X c:1", "b", ""},
        {"everything removed", "a:1 b:1", "", "", "a b"},
        {"all new", "", "q:1 p:1", "q p", ""},
        {"duplicate installed id: one pair, one removed", "x:1 x:2", "x:1", "", "x"},
        {"items without id pair with each other", "-:1", "-:2", "-", ""},
        {"prefix ids sort first", "ab:1 a:1", "a:2 ab:1", "a", ""},
    };
    // Even an empty item string still produces a complete descriptor, so both files are rewritten
    // for every case and no case sees an earlier case's file.
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CompareTexts(Descriptor(ListXml("main", c.installed)),
                                 Descriptor(ListXml("main", c.downloaded))));
        const auto& lists = CUpdateXMLCompare::GetInstance().GetLists();
        // One list on each side with the same id gives exactly one result list.
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(Ids(lists[0].changed), c.changed);
        EXPECT_EQ(Ids(lists[0].removed), c.removed);
    }
}

TEST_F(DescriptorCompareTest, ModeTakesNoPartAndItemTextsAreKept) {
    const std::string installed = Descriptor(
        "<list id=\"l\"><item id=\"a\" version=\"1\" mode=\"file\"/>"
        "<item id=\"c\" version=\"2\"/></list>");
    const std::string downloaded = Descriptor(
        "<list id=\"l\"><item id=\"a\" version=\"1\" mode=\"exe\"/>"
        "<item id=\"b\" version=\"1\"><srcdir>one</srcdir><destdir>d</destdir>"
        "<srcdir>two</srcdir><empty/></item><item id=\"c\" version=\"2 \"/></list>");
    ASSERT_TRUE(CompareTexts(installed, downloaded));
    const UpdateList& list = CUpdateXMLCompare::GetInstance().GetLists().at(0);
    // Only b and c are reported. Item a differs only in mode, and b is new.
    ASSERT_EQ(Ids(list.changed), "b c");  // "2 " differs from "2"
    const UpdateItem& item = list.changed[0];
    EXPECT_EQ(item.mode, "");
    // position is b's zero-based index among the downloaded list's items.
    EXPECT_EQ(item.position, 1);
    EXPECT_EQ(item.children.at("srcdir"), "two");  // a later child of the same name wins
    EXPECT_EQ(item.children.at("destdir"), "d");
    // A child element with no text maps to an empty string rather than being left out.
    EXPECT_EQ(item.children.at("empty"), "");
}

TEST_F(DescriptorCompareTest, ElementNamesAreExact) {
    // <List> and <Item> are not <list> and <item>: nothing of them is read.
    const std::string installed = Descriptor(ListXml("a", "x:1"));
    const std::string downloaded = Descriptor(
        "<List id=\"b\"><item id=\"y\" version=\"1\"/></List>"
        "<list id=\"a\"><Item id=\"x\" version=\"2\"/></list>");
    ASSERT_TRUE(CompareTexts(installed, downloaded));
    const auto& lists = CUpdateXMLCompare::GetInstance().GetLists();
    // The downloaded List element is skipped entirely. Inside list "a", the Item element is not
    // read, so the installed x is counted as removed.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].id, "a");
    EXPECT_TRUE(lists[0].items.empty());
    EXPECT_EQ(Ids(lists[0].removed), "x");
    // <Update> is not <update>.
    EXPECT_FALSE(CompareTexts(installed, "<Update><compare/><actions/></Update>"));
}

TEST_F(DescriptorCompareTest, ListsAreMatchedById) {
    // A list only the installed side has is ignored; two downloaded lists of
    // one id both compare with the first installed list of that id.
    const std::string installed =
        Descriptor(ListXml("a", "x:1 y:1") + ListXml("gone", "k:1") + ListXml("a", "z:1"));
    const std::string downloaded =
        Descriptor(ListXml("a", "x:2") + ListXml("new", "n:1 m:1") + ListXml("a", "y:1 w:1"));
    ASSERT_TRUE(CompareTexts(installed, downloaded));
    const auto& lists = CUpdateXMLCompare::GetInstance().GetLists();
    // Result lists follow the downloaded order a, new, a. The installed "gone" list produces no
    // entry, so k is never reported.
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].id, "a");
    EXPECT_EQ(Ids(lists[0].changed), "x");
    EXPECT_EQ(Ids(lists[0].removed), "y");
    EXPECT_EQ(lists[1].id, "new");
    EXPECT_EQ(Ids(lists[1].changed), "n m");
    EXPECT_EQ(Ids(lists[1].removed), "");
    // The second downloaded "a" is compared with the first installed "a" (x, y), not with the one
    // holding z. So y pairs unchanged, w is new and x is removed.
    EXPECT_EQ(Ids(lists[2].changed), "w");
    EXPECT_EQ(Ids(lists[2].removed), "x");
}

TEST_F(DescriptorCompareTest, MissingPartsFailTheComparison) {
    const std::string good = Descriptor(ListXml("l", "a:1"));
    struct Case {
        const char* name;
        std::string installed;
        std::string downloaded;
    } cases[] = {
        {"no installed descriptor", "", good},
        {"malformed downloaded descriptor", good, "<update><compare>"},
        {"no update element", "<other><compare/><actions/></other>", good},
        {"no compare element", good, "<update><actions/></update>"},
        {"no actions element", good, "<update><compare/></update>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders are cleared for every case, so a descriptor left by the previous case
        // cannot stand in for a file the current case leaves out.
        std::filesystem::remove_all(TestRoot() + "/app");
        std::filesystem::remove_all(TestRoot() + "/cache");
        EXPECT_FALSE(CompareTexts(c.installed, c.downloaded));
    }
}

// Start runs the comparison asynchronously and reports the outcome as a queued event. The value is
// -1 when the installed descriptor is missing and 0 when the comparison succeeds.
TEST_F(DescriptorCompareTest, StartReportsTheOutcomeAsEvent5) {
    const std::string descriptor = Descriptor(ListXml("l", "a:1"));
    std::filesystem::remove_all(TestRoot() + "/app");
    WriteFile(TestRoot() + "/cache/update.xml", descriptor);
    CUpdateXMLCompare& compare = CUpdateXMLCompare::GetInstance();
    // No installed descriptor (a first installation): -1.
    compare.SetXmlPaths(CTextString(TestRoot() + "/app/update.xml"),
                        CTextString(TestRoot() + "/cache/update.xml"));
    std::vector<QueueMsg> events;
    // Each drain's messages are appended to events, so count is a running total across calls to
    // received.
    auto received = [&](size_t count) {
        return updater_test::WaitUntil(
            [&] {
                for (const QueueMsg& m : updater_test::DrainEvents()) {
                    events.push_back(m);
                }
                return events.size() >= count;
            },
            std::chrono::seconds(20));
    };
    compare.Start();
    ASSERT_TRUE(received(1));
    // Writing the installed descriptor before the next runs changes the second and third outcomes
    // to 0.
    WriteFile(TestRoot() + "/app/update.xml", descriptor);
    compare.Start();
    compare.Start();  // waits for the run before, then compares again
    ASSERT_TRUE(received(3));
    ASSERT_EQ(events.size(), 3u);
    const int32_t expected[] = {-1, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        // Every outcome event sets only event and value, and leaves the other fields at 0.
        EXPECT_EQ(events[i].event, MSG_EVE_SELF_XML_COMPARE_COMPLETED);
        EXPECT_EQ(events[i].value, expected[i]);
        EXPECT_EQ(events[i].reserved, 0);
        EXPECT_EQ(events[i].kind, 0);
        EXPECT_EQ(events[i].extra, 0);
    }
    // Each run holds only its own lists.
    EXPECT_EQ(compare.GetLists().size(), 1u);
}

}  // namespace
