// ToPinYin over a million generated media names (Chinese and ASCII mixed)
// against the floor it cannot beat: one conversion of each name to the ANSI
// code page, which ToPinYin does first. Goal: at most twice the floor's time
// (a ratio of 0.5 or more).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "common_bench_ratio.h"
#include "mls/text/pinyin.h"
#include "platform/multibyte.h"

namespace {

constexpr size_t kNames = 1000000;

const std::vector<plat::WString>& Names() {
    static const std::vector<plat::WString> names = [] {
        std::mt19937 random(936);
        // Level-1 characters, decoded once from their codes.
        std::vector<char16_t> chinese;
        for (unsigned lead = 0xB0; lead <= 0xD7; ++lead) {
            for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
                const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const auto wide = plat::MultiByteToWide(936, std::string_view(bytes, 2));
                if (wide && wide->size() == 1 && (*wide)[0] != u'?') {
                    chinese.push_back((*wide)[0]);
                }
            }
        }
        const char16_t ascii[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789 -_.()";
        std::vector<plat::WString> made;
        made.reserve(kNames);
        for (size_t i = 0; i < kNames; ++i) {
            plat::WString name;
            const int length = 4 + static_cast<int>(random() % 17);
            for (int c = 0; c < length; ++c) {
                if (random() % 3 == 0) {
                    name += ascii[random() % (std::size(ascii) - 1)];
                } else {
                    name += chinese[random() % chinese.size()];
                }
            }
            made.push_back(std::move(name));
        }
        return made;
    }();
    return names;
}

void BM_ToPinYin(benchmark::State& state) {
    const auto& names = Names();
    for (auto _ : state) {
        for (const plat::WString& name : names) {
            benchmark::DoNotOptimize(ToPinYin(name));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}

void BM_AnsiConversionFloor(benchmark::State& state) {
    const auto& names = Names();
    for (auto _ : state) {
        for (const plat::WString& name : names) {
            benchmark::DoNotOptimize(plat::WideToMultiByte(936, name));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}

BENCHMARK(BM_ToPinYin)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AnsiConversionFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Names();  // made before any timing
    RatioReporter reporter({{"BM_ToPinYin", "BM_AnsiConversionFloor"}}, "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
