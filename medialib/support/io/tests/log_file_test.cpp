// CLogFile: writes only while enabled and open, empties an old file, and
// writes the bytes a text-mode stream in the ANSI code page wrote.
#include "mls/io/log_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/codepage.h"
#include "platform/files.h"

namespace {

std::u16string LogPath() {
    return plat::Utf8ToUtf16(std::string(std::getenv("VXT_ROOT")) + "/orv_reelbox_log.txt");
}

std::string Content() {
    return plat::fs::ReadFile(plat::Utf16ToUtf8(LogPath())).value_or("<missing>");
}

TEST(LogFile, WritesChineseTextWithCrLf) {
    CLogFile log;
    ASSERT_TRUE(log.Open(LogPath().c_str()));
    log.Write(u"[PLAY_NEXT] 收到WM_LIST_PLAY_NEXT消息。\n");
    log.Write(u"a\nb");
    log.Close();
    EXPECT_EQ(Content(),
              "[PLAY_NEXT] \xCA\xD5\xB5\xBDWM_LIST_PLAY_NEXT\xCF\xFB\xCF\xA2\xA1\xA3\r\n"
              "a\r\nb");
}

TEST(LogFile, SkipsWritesWhenDisabledOrClosed) {
    CLogFile log;
    log.Write(u"before open\n");  // nothing to write to, no failure

    std::ofstream(plat::Utf16ToUtf8(LogPath())) << "old content";
    ASSERT_TRUE(log.Open(LogPath().c_str()));
    EXPECT_EQ(Content(), "");  // emptied

    log.Enable(0);
    log.Write(u"disabled\n");
    log.Enable(1);
    log.Write(u"on\n");
    log.Close();
    log.Write(u"after close\n");
    EXPECT_EQ(Content(), "on\r\n");

    EXPECT_FALSE(log.Open(u"/nonexistent-folder/log.txt"));
    log.Write(u"lost\n");
    EXPECT_FALSE(log.Open(nullptr));
}

}  // namespace
