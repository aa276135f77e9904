// A download end to end on the stand-in engine: the window's start command
// reaches the engine, which reports its thread id, fetches a loopback
// address into SaveDir\SaveFileName and reports size and progress through
// the engine message thread to the tree window; the window's delete
// message reaches the engine's thread; the engine's own blocks, null ones
// included; the release stops and destroys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "capture_server/capture_server.h"
#include "fake_engine_owner.h"
#include "mlsv/engine/bt_message_thread.h"
#include "mlsv/engine/engine_steps.h"
#include "platform/paths.h"
#include "platform/process_heap.h"
#include "vod_standin_library.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(EngineDownload, FromTheStartCommandToTheFinishedFile) {
    standin::CaptureServer server;
    ASSERT_TRUE(server.Start());
    std::string body(200000, '\0');
    for (size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>(i * 31 + 7);
    }
    server.SetRawReply("/files/movie.pmv", "HTTP/1.1 200 OK\r\nContent-Length: " +
                                               std::to_string(body.size()) + "\r\n\r\n" + body);
    const fs::path folder = fs::path(std::getenv("VXT_ROOT")) / "Down";
    fs::create_directories(folder);

    RegisterVodEngine("vodengine.dll");
    FakeEngineOwner owner;
    CBtMessageThread thread(&owner);
    ASSERT_TRUE(thread.Start());
    EngineLink engine;
    tagChannelDownload download;
    download.address =
        plat::Utf8ToUtf16("http://127.0.0.1:" + std::to_string(server.Port()) + "/files/movie.pmv");
    download.saveDir = plat::ToWindowsPathW(folder.string());
    download.saveFileName = u"movie.pmv";
    ASSERT_TRUE(StartEngineDownload(engine, thread.GetThreadId(), download));
    VodStandin standin(engine.api);
    ASSERT_TRUE(standin.Ok());

    ASSERT_TRUE(owner.window.WaitFor(WM_MTL_DOWNLOAD_SIZE));
    const auto& size = *reinterpret_cast<const tagDownloadSizeInfo*>(
        owner.window.Of(WM_MTL_DOWNLOAD_SIZE)[0].wParam);
    EXPECT_EQ(size.FileSize(), 200000);
    EXPECT_EQ(size.address, download.address);
    const auto finished = [&] {
        for (const auto& posted : owner.window.Of(WM_MTL_DOWNLOAD_PROGRESS)) {
            if (reinterpret_cast<const tagDownloadProgress*>(posted.wParam)->finished != 0) {
                return true;
            }
        }
        return false;
    };
    for (int i = 0; i < 2000 && !finished(); ++i) {
        owner.window.Settle(10);
    }
    ASSERT_TRUE(finished());
    const auto progress = owner.window.Of(WM_MTL_DOWNLOAD_PROGRESS);
    EXPECT_EQ(progress.size(), 4u);  // 64-KiB pieces
    EXPECT_FLOAT_EQ(reinterpret_cast<const tagDownloadProgress*>(progress.back().wParam)->percent,
                    100.0f);
    std::ifstream in(folder / "movie.pmv", std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), body);

    // The engine reported its thread with 1115; the window's delete reaches it.
    EXPECT_EQ(owner.slots[0].load(), standin.threadId());
    EXPECT_EQ(owner.slots[1].load(), 0u);
    void* block = plat::HeapAlloc(plat::GetProcessHeap(), plat::HEAP_ZERO_MEMORY,
                                  engine_block::kDeleteBlockBytes);
    std::memcpy(block, "http://v/gone", 13);
    ASSERT_TRUE(plat::ui::PostThreadMessage(owner.slots[0], TM_ENGINE_DELETE_TASK,
                                            reinterpret_cast<plat::ui::WParam>(block), 0));
    EXPECT_TRUE(standin.waitFor("1116(http://v/gone)", 10000));

    // The engine's own notifications through its send export: a new
    // download in a block of 3,000 bytes, and null blocks, which do nothing.
    const size_t sizes = owner.window.Count(WM_MTL_DOWNLOAD_SIZE);
    std::string block3000(3000, '\0');
    block3000.replace(0, 10, "http://v/n");
    ASSERT_TRUE(standin.send(TM_ENGINE_NEW_PLAY_TASK, block3000.data(), block3000.size(), 1));
    ASSERT_TRUE(standin.send(TM_ENGINE_FILE_SIZE, nullptr, 0, 0));
    ASSERT_TRUE(standin.send(TM_ENGINE_BT_PROGRESS, nullptr, 0, 0));
    ASSERT_TRUE(owner.window.WaitFor(WM_MTL_ADD_DOWNLOAD));
    const auto added = owner.window.Of(WM_MTL_ADD_DOWNLOAD)[0];
    EXPECT_EQ(added.lParam, kDownloadPlayNow | kDownloadTellListWindow);
    EXPECT_EQ(reinterpret_cast<const tagChannelDownload*>(added.wParam)->address, u"http://v/n");
    owner.window.Settle(50);
    EXPECT_EQ(owner.window.Count(WM_MTL_DOWNLOAD_SIZE), sizes);
    EXPECT_EQ(owner.window.Count(WM_MTL_BT_PROGRESS), 0u);

    standin.clearLog();
    ReleaseEngine(engine, {&download});
    const std::string log = standin.Log();
    EXPECT_EQ(log.find("StopFile(1," + plat::Utf16ToUtf8(download.address) + "?URLAction=40&"), 0u);
    EXPECT_NE(log.find("\nDestroyVodInstance(1)\n"), std::string::npos);
    EXPECT_TRUE(thread.Stop());
}
