// Loading a store file of 50,000 media records (about 9.5 MB of UTF-8, as
// the store writes LocalMedia.xml) with CXmlDoc::Load, against expat reading
// the same file into memory and parsing it with handlers that count.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common_bench_ratio.h"
#include "mls/xml/xml_doc.h"

namespace {

// Record count for the generated file; the header's 9.5 MB comes from 50,000 of these lines.
constexpr int kRecords = 50000;

// Builds the text by appending one snprintf line per record between the declaration and the
// Root/Medias wrapper, with CRLF line ends throughout.
std::string StoreText() {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n<Medias>\r\n";
    // One record line must fit in 768 bytes, since snprintf truncates anything longer.
    char line[768];
    for (int i = 0; i < kRecords; ++i) {
        // The arguments i % 60 and (i * 7) % 60 keep both duration fields within 00 to 59; for
        // example i = 10 gives "01:10:10". FileSize reaches 100000000 + 49999 * 37 = 101849963,
        // which fits an int.
        std::snprintf(line, sizeof(line),
                      "<LM Name=\"\xE7\x94\xB5\xE5\xBD\xB1 %d &amp; \xE9\x9F\xB3\xE4\xB9\x90\" "
                      "NamePinYin=\"dianying %d yinyue\" ExtName=\".rmvb\" "
                      "Genera=\"\xE7\x94\xB5\xE5\xBD\xB1\" Duration=\"01:%02d:%02d\" "
                      "FileSize=\"%d\">D:\\\xE8\xA7\x86\xE9\xA2\x91\\\xE6\x94\xB6\xE8\x97\x8F\\"
                      "\xE7\x94\xB5\xE5\xBD\xB1\xE5\x90\x88\xE9\x9B\x86\\%08d.rmvb</LM>\r\n",
                      i, i, i % 60, (i * 7) % 60, 100000000 + i * 37, i);
        out += line;
    }
    out += "</Medias>\r\n</Root>\r\n";
    return out;
}

// The file is written once, on the first call, into a fresh scratch folder. Later calls, from both
// benchmarks and main, return the cached path.
const std::string& StorePath() {
    static const std::string path = [] {
        // mkdtemp replaces the trailing XXXXXX in place, which is why it is given the string's
        // writable data.
        std::string folder =
            (std::filesystem::temp_directory_path() / "xml-expat-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) {
            std::perror("scratch folder");
            // No benchmark can run without the file, so a folder failure ends the process.
            std::exit(1);
        }
        // Binary mode keeps the CRLF bytes as generated. The temporary stream closes at the end of
        // the statement, so the file is complete before the path is returned.
        std::ofstream(folder + "/LocalMedia.xml", std::ios::binary) << StoreText();
        return folder + "/LocalMedia.xml";
    }();
    return path;
}

// The file's size on disk times iterations, with kIsRate, gives bytes per second. Both benchmarks
// use this, so the "rate" ratio compares like with like.
void SetRate(benchmark::State& state) {
    state.counters["rate"] =
        benchmark::Counter(static_cast<double>(std::filesystem::file_size(StorePath())) *
                               static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_XmlDocLoadStore(benchmark::State& state) {
    // The path is converted to UTF-16 once, outside the loop, because Load takes a UTF-16 path.
    const plat::WString path = plat::Utf8ToUtf16(StorePath());
    for (auto _ : state) {
        CXmlDoc doc;
        if (!doc.Load(path.c_str())) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(doc.GetDocument().data());
    }
    SetRate(state);
}

// Counting elements and characters is the handlers' only work, so the expat side costs little more
// than reading plus parsing.
struct Counts {
    long elements = 0;
    long characters = 0;
};

void BM_ExpatStoreLoad(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration opens, sizes, reads and closes the file, so file reading is timed just as
        // it is inside CXmlDoc::Load.
        const int fd = open(StorePath().c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        fstat(fd, &st);
        const auto size = static_cast<size_t>(st.st_size);
        // make_unique_for_overwrite leaves the buffer uninitialised, which avoids an extra
        // zero-filling pass over the whole file.
        const auto bytes = std::make_unique_for_overwrite<char[]>(size);
        size_t done = 0;
        // read may return fewer bytes than asked for, so the loop repeats until size is reached.
        // It stops on 0 or an error, and only the done bytes are parsed.
        while (done < size) {
            const ssize_t n = read(fd, bytes.get() + done, size - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        close(fd);
        // A new parser is made each iteration; the null encoding argument leaves the choice of
        // encoding to expat.
        XML_Parser parser = XML_ParserCreate(nullptr);
        Counts counts;
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(
            parser,
            [](void* data, const XML_Char*, const XML_Char**) {
                ++static_cast<Counts*>(data)->elements;
            },
            nullptr);
        XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char*, int length) {
            static_cast<Counts*>(data)->characters += length;
        });
        // The whole document goes in one call, so isFinal is 1.
        if (XML_Parse(parser, bytes.get(), static_cast<int>(done), 1) != XML_STATUS_OK) {
            state.SkipWithError("expat parse failed");
        }
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(counts.elements);
    }
    SetRate(state);
}

BENCHMARK(BM_ExpatStoreLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlDocLoadStore)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_XmlDocLoadStore", "BM_ExpatStoreLoad"}}, "rate");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // After every benchmark has run, the scratch folder is removed together with the generated
    // file.
    std::filesystem::remove_all(std::filesystem::path(StorePath()).parent_path());
    return 0;
}
