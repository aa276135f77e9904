// A repaint of the media tree (400 x 800, 40 visible rows of mixed types:
// fixed nodes, a category, local media with durations, downloads with
// their percent, playlist entries, one playing row) against the floor: a
// window of the same size whose paint fills the background and draws the
// same texts in the same places.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "common_bench_ratio.h"
#include "medialib_tree_floor.h"
#include "mlc/media_tree_list.h"
#include "mls/settings/setting.h"
#include "mls/settings/skin.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

using namespace plat;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 800;

struct Scene {
    CWnd frame;
    CMediaTreeList tree;
    mlc_bench::FloorWnd floor;
    std::vector<std::unique_ptr<tagLocalMedia>> media;
    std::vector<std::unique_ptr<tagChannelDownload>> downloads;

    Scene() {
        theSetting.Init();
        theSkin.Load();
        const LPCWSTR frameClass = fw::AfxRegisterWndClass(0);
        frame.CreateEx(0, frameClass, u"bench", ui::WS_POPUP | ui::WS_VISIBLE,
                       CRect(0, 0, kWidth * 2, kHeight), nullptr, 0);
        tree.Create(u"OrvReelbox", ui::WS_CHILD | ui::WS_VISIBLE, CRect(0, 0, kWidth, kHeight),
                    &frame, 0);
        floor.Create(frameClass, u"floor", ui::WS_CHILD | ui::WS_VISIBLE,
                     CRect(kWidth, 0, kWidth * 2, kHeight), &frame, 1);
        HTREELISTITEM category =
            tree.InsertNode(u"综合杂集", kNodeCategory, nullptr, tree.m_hLocalFilesItem);
        for (int i = 0; i < 34; ++i) {
            const WString name = u"电影 Movie number " + Utf8ToUtf16(std::to_string(i));
            if (i % 3 == 1) {
                auto download = std::make_unique<tagChannelDownload>();
                download->name = name;
                download->percent = 12.5f * (i % 8);
                download->state = i % 2 ? kDownloadRunning : kDownloadFinished;
                tree.InsertNode(name, kNodeDownload, download.get(), category);
                downloads.push_back(std::move(download));
            } else {
                auto record = std::make_unique<tagLocalMedia>();
                record->path = u"C:\\media\\" + name + u".mp3";
                record->duration = u"3:4" + Utf8ToUtf16(std::to_string(i % 10));
                tree.InsertNode(name, i % 3 ? kNodePlaylistEntry : kNodeLocalMedia, record.get(),
                                category);
                media.push_back(std::move(record));
            }
        }
        tree.SetCurrentPlayItem(tree.GetNodeData(tree.GetChildItem(category)),
                                tree.GetChildItem(category));
        // Opened after the start's posted work, which opens the playlists
        // (one group open at a time), and once they have children.
        Pump();
        tree.Expand(tree.m_hLocalFilesItem, FALSE);
        tree.Expand(category, FALSE);
        tree.Refresh();
        Pump();
        // The floor draws each row's text where the tree drew it.
        floor.rows = mlc_bench::DrawnRows(tree, tree.GetRootItem());
    }
    static void Pump() {
        ui::Msg msg;
        while (ui::PeekMessage(&msg, ui::kNoWindow, 0, 0, ui::PM_REMOVE)) {
            ui::DispatchMessage(msg);
        }
    }
};

Scene& TheScene() {
    static Scene* scene = new Scene();
    return *scene;
}

void BM_TreeRepaint(benchmark::State& state) {
    Scene& scene = TheScene();
    state.counters["rows"] = scene.tree.GetVisibleItemCount();
    mlc_bench::Repaint(state, scene.tree);
}

void BM_FillAndTextsRepaint(benchmark::State& state) {
    Scene& scene = TheScene();
    state.counters["rows"] = static_cast<double>(scene.floor.rows.size());
    mlc_bench::Repaint(state, scene.floor);
}

BENCHMARK(BM_FillAndTextsRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_TreeRepaint", "BM_FillAndTextsRepaint"}}, "rate");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
