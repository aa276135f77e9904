// The media folder list: its indexed rule gives what the plain rule (every
// entry looked at in order) gives, for folders and lists of every shape.
#include <gtest/gtest.h>

#include <random>

#include "mlsv/media/media_folder_list.h"

namespace {

using plat::WString;
using Change = CMediaFolderList::Change;

// The rule as written: the first entry the folder contains leaves the list
// as it is, the first that contains the folder is replaced by it, else the
// folder is appended; empty entries take part in nothing.
Change PlainRecord(std::vector<WString>& dirs, const WString& folder) {
    for (WString& dir : dirs) {
        if (dir.empty()) {
            continue;
        }
        if (folder.find(dir) != WString::npos) {
            return Change::Covered;
        }
        if (dir.find(folder) != WString::npos) {
            dir = folder;
            return Change::Replaced;
        }
    }
    dirs.push_back(folder);
    return Change::Appended;
}

bool PlainBeginning(const std::vector<WString>& dirs, const WString& path) {
    for (const WString& dir : dirs) {
        if (!dir.empty() && path.compare(0, dir.size(), dir) == 0) {
            return true;
        }
    }
    return false;
}

TEST(MediaFolderList, ShapesTheIndexMustServe) {
    struct Case {
        const char* what;
        std::vector<WString> before;
        WString folder;
        Change change;
        std::vector<WString> after;
    };
    const Case cases[] = {
        {"a folder below an entry is covered",
         {u"d:\\a"},
         u"d:\\a\\b",
         Change::Covered,
         {u"d:\\a"}},
        {"an entry below the folder gives way",
         {u"d:\\a\\b", u"d:\\q"},
         u"d:\\a",
         Change::Replaced,
         {u"d:\\a", u"d:\\q"}},
        {"a plain substring counts",
         {u"d:\\music"},
         u"d:\\music2",
         Change::Covered,
         {u"d:\\music"}},
        {"the first entry in list order decides",
         {u"d:\\a\\b\\c", u"d:\\a"},
         u"d:\\a\\b",
         Change::Replaced,
         {u"d:\\a\\b", u"d:\\a"}},
        {"an entry below comes before an equal one",
         {u"d:\\a\\b", u"d:\\a"},
         u"d:\\a",
         Change::Replaced,
         {u"d:\\a", u"d:\\a"}},
        {"an entry within the folder's later part",
         {u"c:\\x"},
         u"d:\\m\\c:\\x\\y",
         Change::Covered,
         {u"c:\\x"}},
        {"the folder within an entry's later part",
         {u"z\\e:\\m\\d:\\x\\y"},
         u"d:\\x",
         Change::Replaced,
         {u"d:\\x"}},
        {"an entry of no drive", {u"music"}, u"d:\\music\\pop", Change::Covered, {u"music"}},
        {"an empty entry takes no part", {u""}, u"d:\\a", Change::Appended, {u"", u"d:\\a"}},
        {"a folder of a drive's root",
         {u"d:\\a", u"c:\\b"},
         u"d:",
         Change::Replaced,
         {u"d:", u"c:\\b"}},
        {"a new folder goes last", {u"d:\\q"}, u"d:\\a", Change::Appended, {u"d:\\q", u"d:\\a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMediaFolderList list(c.before);
        EXPECT_EQ(list.Record(c.folder), c.change);
        EXPECT_EQ(list.Folders(), c.after);
    }
}

// Random lists and folders over a few characters, with ":\" often enough
// that drives begin anywhere: the indexed rule and the plain one agree on
// every step, and so do the prefix questions.
TEST(MediaFolderList, AgreesWithThePlainRule) {
    std::mt19937 random(20261213);
    const std::u16string alphabet = u"ab:\\";
    const auto text = [&](bool rooted) {
        WString out = rooted ? u"d:\\" : u"";
        const int length = static_cast<int>(random() % 7);
        for (int i = 0; i < length; ++i) {
            out += alphabet[random() % alphabet.size()];
        }
        return out;
    };
    for (int round = 0; round < 2000; ++round) {
        std::vector<WString> plain;
        for (int i = static_cast<int>(random() % 5); i > 0; --i) {
            plain.push_back(text(random() % 4 != 0));
        }
        CMediaFolderList list(plain);
        for (int step = 0; step < 12; ++step) {
            const WString folder = text(random() % 8 != 0);
            const Change expected = PlainRecord(plain, folder);
            ASSERT_EQ(list.Record(folder), expected) << plat::Utf16ToUtf8(folder);
            ASSERT_EQ(list.Folders(), plain);
            const WString path = text(random() % 8 != 0);
            ASSERT_EQ(list.HasEntryBeginning(path), PlainBeginning(plain, path))
                << plat::Utf16ToUtf8(path);
        }
    }
}

}  // namespace
