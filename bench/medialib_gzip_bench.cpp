// CGzipMemReader on a 10 MB music catalogue (gzip of generated Channel
// elements) against the floor: one zlib raw inflate of the same stream into
// a new buffer of the final size, with no check value and no growth.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <string>

#include "common_bench_ratio.h"
#include "gzip_bytes.h"
#include "mlsv/music/gzip_mem_reader.h"

namespace {

std::string MakeCatalogue(size_t bytes) {
    std::mt19937 random(38);
    std::uniform_int_distribution<int> pick(0, 9999);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Music UpdateTime=\"7200\">\r\n";
    for (int id = 0; xml.size() < bytes; ++id) {
        const std::string n = std::to_string(pick(random));
        xml += "<Channel><ID>" + std::to_string(id) + "</ID><Title>Song " + n +
               "</Title><Artist>Artist " + std::to_string(pick(random) % 300) +
               "</Artist><URL>http://music.example/" + n + "/" + std::to_string(id) +
               ".mp3@@@http://mirror.example/" + n + ".mp3</URL><FileSize>" +
               std::to_string(pick(random) % 9) + "." + n +
               "MB</FileSize>"
               "<FileFormat>mp3</FileFormat></Channel>\r\n";
    }
    return xml + "</Music>\r\n";
}

const std::string& Catalogue() {
    static const std::string xml = MakeCatalogue(10u << 20);
    return xml;
}

const std::string& Packed() {
    static const std::string gz = GzipMember(Catalogue());
    return gz;
}

void BM_GzipMemReader(benchmark::State& state) {
    const std::string& gz = Packed();
    for (auto _ : state) {
        CGzipMemReader reader(gz.data(), gz.size());
        reader.Read();
        if (reader.GetLength() != Catalogue().size()) {
            state.SkipWithError("wrong length");
        }
        benchmark::DoNotOptimize(reader.GetData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Catalogue().size()));
}

// The floor's inflate, then the check value every gzip reader must take.
void InflateInto(benchmark::State& state, bool withCheckValue) {
    const std::string& gz = Packed();
    const size_t size = Catalogue().size();
    for (auto _ : state) {
        // Allocated as the reader allocates its output: fresh pages each time.
        std::unique_ptr<char[]> out(new char[size + 1]);
        z_stream stream{};
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data() + 10));
        stream.avail_in = static_cast<uInt>(gz.size() - 18);
        stream.next_out = reinterpret_cast<Bytef*>(out.get());
        stream.avail_out = static_cast<uInt>(size);
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END) {
            state.SkipWithError("inflate failed");
        }
        inflateEnd(&stream);
        out[size] = 0;
        if (withCheckValue) {
            benchmark::DoNotOptimize(
                crc32(0, reinterpret_cast<const Bytef*>(out.get()), static_cast<uInt>(size)));
        }
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Catalogue().size()));
}

void BM_InflateFloor(benchmark::State& state) {
    InflateInto(state, false);
}

void BM_InflateAndCheckValue(benchmark::State& state) {
    InflateInto(state, true);
}

BENCHMARK(BM_GzipMemReader)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_InflateFloor)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_InflateAndCheckValue)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Goal: at most 1.3 times the floor's time, a ratio of 0.77 or more.
    // The second line shows the share of the check value, which the floor
    // does not compute.
    RatioReporter reporter(
        {{"BM_GzipMemReader", "BM_InflateFloor"}, {"BM_GzipMemReader", "BM_InflateAndCheckValue"}},
        "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
