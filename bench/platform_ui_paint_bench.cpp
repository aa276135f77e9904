// Paint of a 900 x 450 layered window (six stretched PNG images and two text
// lines drawn off-screen, handed over with UpdateLayeredWindow, as the
// on-screen dialogs paint) against a memcpy of the same surface.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform_ui_ratio.h"

namespace {

using namespace plat::ui;

// 900 × 450 is 405,000 pixels, or 1.62 MB at four bytes each; the memcpy floor below copies
// exactly that much.
constexpr int kWidth = 900;
constexpr int kHeight = 450;

// The ground is drawn first, then the parts in vector order. Part i takes its origin from
// positions[i] in BM_LayeredPaint.
struct Skin {
    Image ground;
    std::vector<Image> parts;
};

// Each image is filled, saved as PNG, and then loaded back from that file, so the Image is decoded
// from a real file. The save must come first.
Image MakeImage(const std::string& folder, const char* name, int w, int h, uint32_t colour) {
    auto bitmap = Bitmap::Create(w, h);
    bitmap->Fill(colour);
    const std::string path = folder + "/" + name;
    bitmap->SavePng(path);
    return Image::FromFileUtf8(path);
}

std::string g_root;

// As a function-local static, the skin is built on first use, which comes after main has set
// g_root. Built earlier, the folder would be taken from an empty root.
Skin& TheSkin() {
    static Skin skin = [] {
        const std::string folder = g_root + "/skin";
        Skin s;
        std::filesystem::create_directories(folder);
        s.ground = MakeImage(folder, "ground.png", 600, 300, 0xE0202830);
        s.parts.push_back(MakeImage(folder, "ok.png", 130, 40, 0xFF3060A0));
        s.parts.push_back(MakeImage(folder, "cancel.png", 130, 40, 0xFF606060));
        s.parts.push_back(MakeImage(folder, "check.png", 24, 24, 0xFFA0A0A0));
        s.parts.push_back(MakeImage(folder, "bar.png", 560, 16, 0xFF404040));
        s.parts.push_back(MakeImage(folder, "fill.png", 400, 16, 0xFF20A040));
        return s;
    }();
    return skin;
}

// The layered window is created and shown once, then reused by every iteration and every
// repetition.
Hwnd LayeredWindow() {
    static Hwnd hwnd = [] {
        WindowClassOptions cls;
        cls.name = "BenchBox";
        RegisterClass(cls);
        CreateWindowOptions o;
        o.className = "BenchBox";
        o.style = WS_POPUP;
        o.exStyle = WS_EX_LAYERED;
        o.x = 100;
        o.y = 100;
        o.width = kWidth;
        o.height = kHeight;
        const Hwnd h = CreateWindowEx(o);
        ShowWindow(h, SW_SHOWNA);
        return h;
    }();
    return hwnd;
}

void BM_LayeredPaint(benchmark::State& state) {
    Skin& skin = TheSkin();
    const Hwnd hwnd = LayeredWindow();
    // The 1.5 stretch turns the 600 × 300 ground into 900 × 450, which fills the whole surface.
    // Every part and text rectangle is scaled the same way.
    const float scale = 1.5f;
    // There is one origin for each of the five parts. The bar and fill share 20,150, so the fill
    // is drawn over the bar.
    const float positions[5][2] = {{20, 230}, {170, 230}, {430, 240}, {20, 150}, {20, 150}};
    for (auto _ : state) {
        // Every iteration makes a new screen DC, memory DC and bitmap, so allocating the surface
        // is part of the measured paint.
        Dc screen = GetDC(kNoWindow);
        Dc mem = CreateCompatibleDC(&screen);
        BitmapPtr bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
        BitmapPtr old = mem.SelectBitmap(bitmap);
        {
            Graphics g(mem);
            g.DrawImage(skin.ground, RectF{0, 0, 600 * scale, 300 * scale});
            for (size_t i = 0; i < skin.parts.size(); ++i) {
                const Image& part = skin.parts[i];
                g.DrawImage(part, RectF{positions[i][0] * scale, positions[i][1] * scale,
                                        part.Width() * scale, part.Height() * scale});
            }
            g.SetTextRenderingHint(TextRenderingHint::AntiAlias);
            StringFormat line;
            // The text lines never wrap. Text too wide for its rectangle is cut and ends in an
            // ellipsis.
            line.flags = StringFormatFlagsNoWrap;
            line.trimming = StringTrimming::EllipsisCharacter;
            const FontFamily family("Arial");
            g.DrawString("Update available", Font(family, 22 * scale, FontStyle::Bold),
                         RectF{15 * scale, 15 * scale, 560 * scale, 60 * scale}, line,
                         Color::FromArgb(0xFFE3E3E3));
            // The second line is a UTF-16 literal of non-Latin characters, so the text path also
            // draws glyphs outside ASCII.
            g.DrawString(u"正在下载更新文件，请稍候", Font(family, 18 * scale),
                         RectF{15 * scale, 100 * scale, 560 * scale, 30 * scale}, line,
                         Color::FromArgb(0xFFE3E3E3));
        }
        LayeredUpdate update;
        update.source = &mem;
        update.blend.constantAlpha = 254;
        update.blend.alphaFormat = AC_SRC_ALPHA;
        // On failure the benchmark is marked with the error and the loop stops.
        if (!UpdateLayeredWindow(hwnd, update)) {
            state.SkipWithError("UpdateLayeredWindow failed");
            break;
        }
        // The old bitmap is selected back before this iteration's bitmap and DCs go out of scope.
        mem.SelectBitmap(old);
    }
}

// The floor copies the same 405,000 words. ClobberMemory and DoNotOptimize stop the copy from
// being dropped.
void BM_MemcpyFloor(benchmark::State& state) {
    std::vector<uint32_t> from(static_cast<size_t>(kWidth) * kHeight, 0x80FF8040u);
    std::vector<uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// Wall-clock time is used, and the ratio reporter also reads real time.
BENCHMARK(BM_MemcpyFloor)->UseRealTime();
BENCHMARK(BM_LayeredPaint)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The window directory lives under VXT_ROOT: a scratch one for the run.
    char root[] = "/tmp/platform-ui-bench-root-XXXXXX";
    if (mkdtemp(root) == nullptr) {
        return 1;
    }
    g_root = root;
    setenv("VXT_ROOT", root, 1);
    // With a headless display, only the drawing into memory is measured.
    setenv("VXT_DISPLAY", "headless", 1);  // what is measured is drawing in memory
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter(
        {std::make_pair(std::string("BM_LayeredPaint"), std::string("BM_MemcpyFloor"))});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    // This removes the scratch root, including the generated skin PNGs.
    std::filesystem::remove_all(g_root, ignored);
    return 0;
}
