// The user-video client and upload dialog bindings on their stand-ins:
// where each library is found, what does not count as a registered path,
// missing exports, the pool task's post only to a live window, an unload
// waiting for a slow "initialize", and the dialog's calls.
#include <gtest/gtest.h>

#include <filesystem>

#include "bus_blocks.h"
#include "class_key_value.h"
#include "fake_list_window.h"
#include "mlsv/uservideo/load_clipcore_task.h"
#include "mlsv/uservideo/reelbox_module.h"
#include "mlsv/uservideo/user_video_libraries.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "standin_bus_access.h"
#include "standin_files.h"

namespace fs = std::filesystem;

namespace {

std::u16string HostFolder() {
    std::u16string path = plat::GetModuleFileNameW();
    return path.substr(0, path.find_last_of(u'\\'));
}

// A copy of a stand-in library in a vendor folder of drive C:, by its
// Windows-form path.
std::u16string VendorCopy(const std::string& file) {
    const fs::path vendor = fs::path(plat::NativeSystemRoot()) / "Vendor";
    fs::create_directories(vendor);
    fs::copy_file(fs::path(StandinBusAccess::ProgramFolder()) / file, vendor / file,
                  fs::copy_options::overwrite_existing);
    return plat::ToWindowsPathW((vendor / file).string());
}

// Each test starts with neither library registered and with empty stand-in
// logs and scripts, whatever ran before it in the process.
class UserVideoLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        SetClassKeyValue(u"ClipcoreClient", Value::None);
        SetClassKeyValue(u"ClipSender", Value::None);
        for (const char* name : {"clipcore", "clipsender"}) {
            fs::remove_all(uservideo_standin::StandinFolder(name));
        }
    }
};

}  // namespace

TEST_F(UserVideoLibraries, RegisteredPathOrBesideTheHost) {
    const std::u16string tooLong = u"C:\\" + std::u16string(130, u'x');  // 266 bytes with the zero
    struct Binding {
        std::u16string key;
        std::u16string file;
        std::u16string (*find)();
    };
    const Binding bindings[] = {
        {u"ClipcoreClient", u"\\clipcore.dll", CClipcoreApi::FindLibraryPath},
        {u"ClipSender", u"\\ClipSender.dll", CUploadDialogApi::FindLibraryPath},
    };
    struct Case {
        Value kind;
        std::u16string value;
        bool registered;  // else the host's folder
    };
    const Case cases[] = {
        {Value::None, u"", false},
        {Value::Sz, u"D:\\pkg\\client.dll", true},
        {Value::ExpandSz, u"%VXTPKG%\\client.dll", true},  // taken unexpanded
        {Value::Dword, u"", false},
        {Value::Sz, tooLong, false},
        {Value::Sz, u"C:\\" + std::u16string(125, u'y'), true},  // 258 bytes: fits
    };
    setenv("VXTPKG", "expanded", 1);
    for (const Binding& binding : bindings) {
        for (const Case& c : cases) {
            SCOPED_TRACE(plat::Utf16ToUtf8(binding.key + u" " + c.value) + " kind " +
                         std::to_string(static_cast<int>(c.kind)));
            SetClassKeyValue(binding.key, c.kind, c.value);
            EXPECT_EQ(binding.find(), c.registered ? c.value : HostFolder() + binding.file);
        }
        SetClassKeyValue(binding.key, Value::None);
    }

    // Both load from where the registry points, else from beside the host.
    const std::u16string copy = VendorCopy("ClipSender.dll");
    SetClassKeyValue(u"ClipSender", Value::Sz, copy);
    CUploadDialogApi dialog;
    ASSERT_TRUE(dialog.Load());
    ASSERT_TRUE(dialog.HasShowUploadDialog());
    EXPECT_TRUE(dialog.Load());  // loaded already
    SetClassKeyValue(u"ClipcoreClient", Value::Dword);
    ASSERT_TRUE(theClipcoreApi.Load());
    EXPECT_EQ(fs::path(plat::ModulePathOfAddress(
                  reinterpret_cast<const void*>(theClipcoreApi.GetInitialize()))),
              fs::path(StandinBusAccess::ProgramFolder()) / "clipcore.dll");
    theClipcoreApi.Unload();
    EXPECT_FALSE(theClipcoreApi.IsLoaded());
    dialog.Unload();
    EXPECT_FALSE(dialog.IsLoaded());
    EXPECT_FALSE(dialog.HasShowUploadDialog());
}

TEST_F(UserVideoLibraries, MissingExportsAndLibrariesAreSkipped) {
    // A library without any of the exports loads; every call is skipped.
    const std::u16string noExports =
        plat::ToWindowsPathW(StandinBusAccess::ProgramFolder() + "/noexport.dll");
    SetClassKeyValue(u"ClipcoreClient", Value::Sz, noExports);
    SetClassKeyValue(u"ClipSender", Value::Sz, noExports);
    EXPECT_TRUE(theClipcoreApi.LoadAndInitialize());
    EXPECT_EQ(theClipcoreApi.GetInitialize(), nullptr);
    theClipcoreApi.Unload();
    CUploadDialogApi dialog;
    EXPECT_TRUE(dialog.Load());
    EXPECT_FALSE(dialog.Init());
    EXPECT_FALSE(dialog.ShowUploadDialog(u"u", 0, 0, {}));
    EXPECT_FALSE(dialog.SetUploadFileType(u"*.avi"));
    dialog.Unload();

    // A registered file that is not there: nothing loads, no post.
    SetClassKeyValue(u"ClipcoreClient", Value::Sz, u"C:\\missing\\clipcore.dll");
    SetClassKeyValue(u"ClipSender", Value::Sz, u"C:\\missing\\ClipSender.dll");
    EXPECT_FALSE(dialog.Load());
    EXPECT_FALSE(dialog.Init());
    FakeListWindow window;
    CLoadClipcoreTask(window.GetListWindow()).Run();
    window.Drain();
    EXPECT_EQ(window.Received(), 0u);
    EXPECT_FALSE(theClipcoreApi.IsLoaded());
}

TEST_F(UserVideoLibraries, TheTaskPostsOnlyToALiveWindow) {
    WriteStandinScript("clipcore", "user alice\n");
    ASSERT_TRUE(theThreadPool.Create(1, u"Reelbox theThreadPool"));
    FakeListWindow window;
    theThreadPool.AddWorkItem(new CLoadClipcoreTask(window.GetListWindow()));
    ASSERT_TRUE(window.WaitFor(WM_MTL_CLIPCORE_LOADED));
    EXPECT_EQ(window.PostedMessages()[0].wParam, 0u);
    EXPECT_EQ(window.PostedMessages()[0].lParam, 0);
    EXPECT_EQ(CountInLog("clipcore", "initialize end registered 0"), 1u);

    // A window destroyed before the worker comes: the client still starts,
    // nothing is posted and no window object is read.
    FakeListWindow gone;
    gone.Destroy();
    theThreadPool.AddWorkItem(new CLoadClipcoreTask(gone.GetListWindow()));
    ASSERT_TRUE(WaitForLog("clipcore", "initialize end", 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    window.Drain();
    EXPECT_EQ(gone.Received(), 0u);
    EXPECT_EQ(window.Received(), 1u);

    theThreadPool.RemoveAllWorkItems();
    theThreadPool.StopAndWait(300);
    theClipcoreApi.Unload();
    EXPECT_EQ(CountInLog("clipcore", "uninitialize"), 1u);
}

TEST_F(UserVideoLibraries, AnUnloadWaitsForASlowInitialize) {
    WriteStandinScript("clipcore", "initialize-delay 400\n");
    ASSERT_TRUE(theThreadPool.Create(1, u"Reelbox theThreadPool"));
    FakeListWindow window;
    theThreadPool.AddWorkItem(new CLoadClipcoreTask(window.GetListWindow()));
    ASSERT_TRUE(WaitForLog("clipcore", "initialize begin"));
    // The login of another user, on the window's thread.
    theClipcoreApi.Unload();
    const std::string log = StandinLog("clipcore");
    const size_t end = log.find("initialize end");
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(end, log.find("uninitialize"));
    EXPECT_FALSE(theClipcoreApi.IsLoaded());
    theThreadPool.RemoveAllWorkItems();
    theThreadPool.StopAndWait(300);
}

TEST_F(UserVideoLibraries, UploadDialogCalls) {
    StandinBusAccess access;  // the bus the stand-ins find in this process
    ASSERT_TRUE(access.Ok());
    ASSERT_TRUE(theUploadDialogApi.Load());
    EXPECT_TRUE(theUploadDialogApi.Init());
    EXPECT_TRUE(theUploadDialogApi.ShowUploadDialog(u"bob", 312, -40,
                                                    {u"C:\\v\\a.avi", u"D:\\媒体\\b.mp4"}));
    EXPECT_TRUE(theUploadDialogApi.ShowUploadDialog(u"bob", 0, 0, {}));

    // The vendor list control's file types reach SetUploadFileType once per
    // new, non-empty text.
    FakeListWindow window;
    theBusModule.SetListWnd(&window);
    for (const char16_t* types : {u"*.avi", u"*.avi", u"", u"*.mp4", u"*.avi"}) {
        std::vector<uint8_t> payload = Utf16(types);
        payload.insert(payload.end(), {0, 0});
        theBusModule.OnMessage(MakeBlock("tessaly", 20485, 7, payload).get(), nullptr);
    }
    theBusModule.SetListWnd(nullptr);
    theUploadDialogApi.Unload();
    EXPECT_FALSE(theUploadDialogApi.Init());

    EXPECT_EQ(StandinLog("clipsender"),
              "Init\n"
              "ShowUploadDialog user=bob x=312 y=-40 count=2\n"
              "path C:\\v\\a.avi\n"
              "path D:\\媒体\\b.mp4\n"
              "ShowUploadDialog user=bob x=0 y=0 count=0 paths=null\n"
              "SetUploadFileType *.avi\n"
              "SetUploadFileType *.mp4\n"
              "SetUploadFileType *.avi\n"
              "UnInit\n");
}
