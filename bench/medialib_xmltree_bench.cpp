// CXMLTree::Parse of a 5 MB store-like narrow document against TinyXML 2.6
// parsing the same bytes (legacy encoding, as they are not UTF-8). Goal: at
// least half TinyXML's speed.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>

#include "common_bench_ratio.h"
#include "mls/xml/xml_tree.h"

namespace {

// Built once. Whole records are appended until the text reaches 5u << 20 = 5,242,880 bytes, so the
// final size is slightly over that, by the last record and the closing tag.
const std::string& Document() {
    static const std::string document = [] {
        std::string text = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<MediaLibrary>\r\n";
        for (int id = 0; text.size() < (5u << 20); ++id) {
            const std::string n = std::to_string(id);
            // Each record holds attributes, a child with text, a comment and an empty element, so
            // both parsers meet every one of these node kinds.
            text += "\t<Media Id=\"" + n + "\" Name=\"\xD6\xD0\xB9\xFA " + n +
                    ".rmvb\" NamePinYin=\"zhongguo " + n + ".rmvb\" Path=\"D:\\Video\\" + n +
                    ".rmvb\" Size=\"" + n +
                    "000\" Duration=\"5400\" Type=\"1\">\r\n"
                    "\t\t<Tag>\xB5\xE7\xD3\xB0 - movie</Tag>\r\n"
                    "\t\t<!-- added " +
                    n +
                    " -->\r\n"
                    "\t\t<Played/>\r\n\t</Media>\r\n";
        }
        return text + "</MediaLibrary>\r\n";
    }();
    return document;
}

void BM_XMLTreeParse(benchmark::State& state) {
    const std::string& document = Document();
    for (auto _ : state) {
        CXMLTree tree;
        // The break after SkipWithError leaves the loop at once instead of parsing again.
        if (!tree.Parse(document, false)) {
            state.SkipWithError("the document did not parse");
            break;
        }
        benchmark::DoNotOptimize(tree.GetRoot());
    }
    // The document size times iterations feeds the bytes_per_second counter that main's ratio
    // uses.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

void BM_TinyXmlParse(benchmark::State& state) {
    const std::string& document = Document();
    for (auto _ : state) {
        TiXmlDocument tree;
        // The legacy encoding makes TinyXML take the bytes as they are, not as UTF-8.
        tree.Parse(document.c_str(), nullptr, TIXML_ENCODING_LEGACY);
        if (tree.Error()) {
            state.SkipWithError("TinyXML refused the document");
            break;
        }
        benchmark::DoNotOptimize(tree.RootElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

// Each benchmark runs for at least two seconds, so a parse of about 5 MB repeats enough times to
// give a steady rate.
BENCHMARK(BM_XMLTreeParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    {
        // One parse each before timing, so neither pays for the first touch
        // of fresh heap pages.
        CXMLTree tree;
        // This first call also builds the static document, so its construction stays out of the
        // timings.
        tree.Parse(Document(), false);
        TiXmlDocument tinyTree;
        tinyTree.Parse(Document().c_str(), nullptr, TIXML_ENCODING_LEGACY);
    }
    // XMLTree's rate divided by TinyXML's; 0.5 or more meets the goal.
    RatioReporter reporter({{"BM_XMLTreeParse", "BM_TinyXmlParse"}}, "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
