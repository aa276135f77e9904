// The engine library binding and the window's engine steps on the stand-in
// engine: where the library is found, the 14 entry points, the seven the
// window needs, "BtMsgTID" on every command, command addresses, the
// settings dialog, and the release at the window's end.
#include <gtest/gtest.h>

#include "mlsv/engine/engine_steps.h"
#include "vod_standin_library.h"

namespace {

// The message thread id handed to every step; it shows up as the third argument of the
// "SetParamEx(1,BtMsgTID,4321)" log lines, and kThreadId + 1 gives the 4322 line.
constexpr uint32_t kThreadId = 4321;

// Counts non-overlapping matches anywhere in the log, not only at line starts, by resuming the
// search just past each match; "ab ab" with prefix "ab" gives 2.
int CountLines(const std::string& log, const std::string& prefix) {
    int count = 0;
    size_t at = 0;
    while ((at = log.find(prefix, at)) != std::string::npos) {
        ++count;
        at += prefix.size();
    }
    return count;
}

// Fills only the three fields the engine command is built from; the rest keep their defaults.
tagChannelDownload Download(const plat::WString& address, const plat::WString& dir,
                            const plat::WString& file) {
    tagChannelDownload download;
    download.address = address;
    download.saveDir = dir;
    download.saveFileName = file;
    return download;
}

}  // namespace

// Each failing registration stands for one refusal: an empty value, a value of the wrong registry
// type (REG_DWORD), and a path to no file. A REG_EXPAND_SZ value is then accepted like a plain
// string.
TEST(VodEngine, WhereTheLibraryIsFound) {
    CVodEngineApi api;
    RegisterVodEngine("");
    EXPECT_FALSE(api.Load());
    RegisterVodEngine("vodengine.dll", plat::REG_DWORD);
    EXPECT_FALSE(api.Load());
    RegisterVodEngine("/nowhere/vodengine.dll");
    EXPECT_FALSE(api.Load());
    EXPECT_FALSE(api.IsLoaded());
    RegisterVodEngine("/" + std::string(300, 'x') + "/vodengine.dll");  // does not fit 260 bytes
    EXPECT_EQ(FindVodEngineLibraryPath(), "");

    RegisterVodEngine("vodengine.dll", plat::REG_EXPAND_SZ);
    ASSERT_TRUE(api.Load());
    // All 14 entry points must be bound after a successful Load, including PlayURLForTest, which
    // the window never uses.
    const void* bound[] = {reinterpret_cast<void*>(api.CreateVodInstance),
                           reinterpret_cast<void*>(api.DestroyVodInstance),
                           reinterpret_cast<void*>(api.StopFile),
                           reinterpret_cast<void*>(api.PlayURLForTest),
                           reinterpret_cast<void*>(api.PlayURL),
                           reinterpret_cast<void*>(api.ShowPropertyDlg),
                           reinterpret_cast<void*>(api.SetEchoSvr),
                           reinterpret_cast<void*>(api.GetPlayingURL),
                           reinterpret_cast<void*>(api.GetHttpURL),
                           reinterpret_cast<void*>(api.EventNotify),
                           reinterpret_cast<void*>(api.SetParam),
                           reinterpret_cast<void*>(api.SetParamEx),
                           reinterpret_cast<void*>(api.GetRecvWndMsgThreadID),
                           reinterpret_cast<void*>(api.CreatePublicVodInstance)};
    for (const void* entry : bound) {
        EXPECT_NE(entry, nullptr);
    }
    // A second Load frees the first and binds again; Unload clears every entry.
    EXPECT_TRUE(api.Load());
    api.Unload();
    EXPECT_EQ(api.PlayURL, nullptr);
    EXPECT_EQ(api.CreatePublicVodInstance, nullptr);
}

TEST(VodEngine, TheSevenEntryPointsTheWindowNeeds) {
    struct Case {
        const char* library;
        bool ensured;
    };
    // Each library lacks one export. A missing one of the seven the window needs makes
    // EnsureEngine fail and leaves the instance at kNoEngineInstance, while a library without
    // PlayURLForTest still yields an instance.
    const Case cases[] = {
        {"vodengine_no_CreatePublicVodInstance.dll", false},
        {"vodengine_no_SetParamEx.dll", false},
        {"vodengine_no_PlayURL.dll", false},
        {"vodengine_no_StopFile.dll", false},
        {"vodengine_no_GetRecvWndMsgThreadID.dll", false},
        {"vodengine_no_ShowPropertyDlg.dll", false},
        {"vodengine_no_DestroyVodInstance.dll", false},
        {"vodengine_no_PlayURLForTest.dll", true},  // bound, never needed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        RegisterVodEngine(c.library);
        EngineLink engine;
        EXPECT_EQ(EnsureEngine(engine, kThreadId) != FALSE, c.ensured);
        EXPECT_EQ(engine.instance != kNoEngineInstance, c.ensured);
        // Release runs with no downloads, whether or not an instance was made.
        ReleaseEngine(engine, {});
    }
    // With no library registered, the link is never ensured, so start, stop and settings all
    // return FALSE.
    RegisterVodEngine("");
    EngineLink none;
    const tagChannelDownload download = Download(u"http://a/b", u"D:\\", u"b");
    EXPECT_FALSE(StartEngineDownload(none, kThreadId, download));
    EXPECT_FALSE(StopEngineDownload(none, kThreadId, download));
    EXPECT_FALSE(ShowEngineSettings(none, kThreadId, plat::ui::Hwnd{7}));
}

TEST(VodEngine, CommandsCarryTheThreadIdAndTheAddress) {
    RegisterVodEngine("vodengine.dll");
    EngineLink engine;
    ASSERT_TRUE(EnsureEngine(engine, kThreadId));
    VodStandin standin(engine.api);
    ASSERT_TRUE(standin.Ok());
    EXPECT_EQ(engine.instance, 1);

    const tagChannelDownload a = Download(u"http://v.host/a b.pmv", u"D:\\Down", u"a b.pmv");
    const tagChannelDownload b = Download(u"bt://hash/中文", u"E:\\影视", u"中文.rmvb");
    EXPECT_TRUE(StartEngineDownload(engine, kThreadId, a));
    EXPECT_TRUE(StopEngineDownload(engine, kThreadId, a));
    EXPECT_TRUE(StartEngineDownload(engine, kThreadId, b));
    EXPECT_TRUE(ShowEngineSettings(engine, kThreadId, plat::ui::Hwnd{77}));
    EXPECT_TRUE(EnsureEngine(engine, kThreadId + 1));

    const std::string log = standin.Log();
    // One instance; "BtMsgTID" again before every command.
    EXPECT_EQ(CountLines(log, "CreatePublicVodInstance()"), 1);
    // The count is 5 because EnsureEngine, start a, stop a, start b and the settings call each set
    // BtMsgTID once. The second EnsureEngine reuses the instance, so CreatePublicVodInstance stays
    // at 1, but it still sets 4322 once.
    EXPECT_EQ(CountLines(log, "SetParamEx(1,BtMsgTID,4321)"), 5);
    EXPECT_EQ(CountLines(log, "SetParamEx(1,BtMsgTID,4322)"), 1);
    EXPECT_EQ(CountLines(log, "GetRecvWndMsgThreadID"), 0);
    // Start sends the address, then URLAction=51, SaveDir and SaveFileName, with spaces left as
    // they are. It passes 0 as the last argument. Stop sends the same command with URLAction=40.
    EXPECT_NE(log.find("PlayURL(1,http://v.host/a "
                       "b.pmv?URLAction=51&SaveDir=D:\\Down&SaveFileName=a b.pmv,0)"),
              std::string::npos);
    EXPECT_NE(
        log.find(
            "StopFile(1,http://v.host/a b.pmv?URLAction=40&SaveDir=D:\\Down&SaveFileName=a b.pmv)"),
        std::string::npos);
    // The window handle 77 comes through as the second argument.
    EXPECT_NE(log.find("ShowPropertyDlg(1,77,1)"), std::string::npos);
    // The command goes out in the ANSI code page.
    EXPECT_EQ(FormatEngineCommand(b.address, 51, b.saveDir, b.saveFileName),
              "bt://hash/\xD6\xD0\xCE\xC4?URLAction=51&SaveDir=E:\\\xD3\xB0\xCA\xD3"
              "&SaveFileName=\xD6\xD0\xCE\xC4.rmvb");

    // The release stops each running download, then destroys the instance.
    standin.clearLog();
    // Downloads are stopped in the order given, a before b, and DestroyVodInstance comes only
    // after both; the instance then returns to kNoEngineInstance.
    ReleaseEngine(engine, {&a, &b});
    EXPECT_EQ(
        standin.Log(),
        "StopFile(1,http://v.host/a b.pmv?URLAction=40&SaveDir=D:\\Down&SaveFileName=a b.pmv)\n"
        "StopFile(1,bt://hash/\xD6\xD0\xCE\xC4?URLAction=40&SaveDir=E:\\\xD3\xB0\xCA\xD3"
        "&SaveFileName=\xD6\xD0\xCE\xC4.rmvb)\n"
        "DestroyVodInstance(1)\n");
    EXPECT_EQ(engine.instance, kNoEngineInstance);
}
