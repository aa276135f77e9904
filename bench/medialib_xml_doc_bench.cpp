// CXmlDoc against TinyXML 2.6 on a 10 MB store document: parsing the whole
// text (CXmlDoc from its UTF-16 text, TinyXML from the UTF-8 bytes), and a
// walk that reads every attribute of every record.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>

#include "common_bench_ratio.h"
#include "medialib_xml_doc_store.h"
#include "mls/xml/xml_doc.h"

namespace {

// Every benchmark here reports bytes per second from the UTF-8 size, including the CXmlDoc runs
// that parse UTF-16 text. Both sides of each ratio are therefore measured against the same
// document length. The 64-bit casts keep iterations times about 10 MB from overflowing.
void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(xml_bench::StoreUtf8().size()));
}

void BM_XmlDocSetDocument(benchmark::State& state) {
    // StoreUtf16 converts the text once, in its static, so the conversion stays out of the timed
    // loop.
    const plat::WString& text = xml_bench::StoreUtf16();
    for (auto _ : state) {
        // A new document each iteration makes every parse start from an empty CXmlDoc.
        CXmlDoc doc;
        if (!doc.SetDocument(text)) {
            state.SkipWithError("not well formed");
        }
        // Passing the document's data to DoNotOptimize gives the parse a visible use, so it is not
        // dropped.
        benchmark::DoNotOptimize(doc.GetDocument().data());
    }
    SetBytes(state);
}

void BM_TinyXmlParse(benchmark::State& state) {
    const std::string& text = xml_bench::StoreUtf8();
    for (auto _ : state) {
        TiXmlDocument doc;
        // The encoding is forced to UTF-8, so TinyXML reads the bytes the same way on every run.
        doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        if (doc.Error()) {
            state.SkipWithError("TinyXML parse failed");
        }
        benchmark::DoNotOptimize(doc.RootElement());
    }
    SetBytes(state);
}

// Reads every attribute of every record by its name, as the store does, and
// the record's text.
void BM_XmlDocWalk(benchmark::State& state) {
    // The document is parsed once, before the loop, so only navigation and reads are timed.
    CXmlDoc doc(xml_bench::StoreUtf16());
    // The total adds up lengths across every iteration and is handed to DoNotOptimize after the
    // loop, which keeps each read live.
    size_t total = 0;
    for (auto _ : state) {
        // The position is reset each iteration, so every walk starts from the same place as the
        // first one.
        doc.ResetPos();
        doc.FindElement(u"Root");
        doc.EnterElement();
        doc.FindElement(u"Medias");
        doc.EnterElement();
        // The loop stops when FindElement finds no further LM; each true result moves on to the
        // next record.
        while (doc.FindElement(u"LM")) {
            // These are the same four names that the TinyXML walk reads.
            for (const char16_t* name : xml_bench::kStoreAttributes) {
                total += doc.GetAttribute(name).size();
            }
            total += doc.GetData().size();
        }
    }
    benchmark::DoNotOptimize(total);
    SetBytes(state);
}

void BM_TinyXmlWalk(benchmark::State& state) {
    TiXmlDocument doc;
    doc.Parse(xml_bench::StoreUtf8().c_str(), nullptr, TIXML_ENCODING_UTF8);
    size_t total = 0;
    for (auto _ : state) {
        // The TinyXML tree is built once outside the loop, so here too only the walk is timed.
        TiXmlElement* medias = doc.RootElement()->FirstChildElement("Medias");
        for (TiXmlElement* lm = medias->FirstChildElement("LM"); lm != nullptr;
             lm = lm->NextSiblingElement("LM")) {
            for (const char* name : {"Id", "Name", "Path", "Size"}) {
                total += std::string(lm->Attribute(name)).size();
            }
            // GetText returns null for a record with no text, so an empty string stands in before
            // the length is taken.
            total += std::string(lm->GetText() != nullptr ? lm->GetText() : "").size();
        }
    }
    benchmark::DoNotOptimize(total);
    SetBytes(state);
}

// The benchmarks are registered in pairs; main's reporter divides each CXmlDoc rate by its TinyXML
// rate.
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlDocSetDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinyXmlWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlDocWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Each pair is listed as CXmlDoc first, TinyXML second, and compared on the bytes_per_second
    // that SetBytesProcessed produces.
    RatioReporter reporter(
        {{"BM_XmlDocSetDocument", "BM_TinyXmlParse"}, {"BM_XmlDocWalk", "BM_TinyXmlWalk"}},
        "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
