// The file list of a drag from another program: which entries become local
// paths and which are refused (never passed on altered).
#include "display/x11/x11_uri_list.h"

#include <gtest/gtest.h>

namespace {

using plat::ui::x11::FilesOfUriList;

TEST(UriList, LocalFilesBecomePathsAndEverythingElseIsRefused) {
    const struct {
        const char* entry;
        const char* path;  // nullptr: refused
    } cases[] = {
        {"file:///tmp/%E6%AD%8C%20%E4%B8%80.mp3", "/tmp/歌 一.mp3"},
        {"file://localhost/tmp/a.avi", "/tmp/a.avi"},
        {"file:///tmp/raw 名.mkv", "/tmp/raw 名.mkv"},  // unescaped bytes as they are
        {"file://otherhost/tmp/a.avi", nullptr},
        {"http://example.invalid/a.avi", nullptr},
        {"file:/tmp/a.avi", nullptr},
        {"file:///tmp/%FF.avi", nullptr},  // not UTF-8
        {"file:///tmp/a%00b.avi", nullptr},
        {"file:///tmp/a%G1.avi", nullptr},  // a broken escape
        {"file:///tmp/a%2", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const auto files = FilesOfUriList(std::string(c.entry) + "\r\n");
        if (c.path != nullptr) {
            EXPECT_EQ(files.paths, std::vector<std::string>{c.path});
            EXPECT_TRUE(files.refused.empty());
        } else {
            EXPECT_TRUE(files.paths.empty());
            EXPECT_EQ(files.refused, std::vector<std::string>{c.entry});
        }
    }
    // Comments and empty lines are skipped; a bare LF ends a line too; the
    // order is the list's.
    const auto files = FilesOfUriList("# from the desktop\r\n\r\nfile:///b\nfile:///a");
    EXPECT_EQ(files.paths, (std::vector<std::string>{"/b", "/a"}));
    EXPECT_TRUE(files.refused.empty());
}

}  // namespace
