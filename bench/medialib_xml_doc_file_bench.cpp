// CXmlDoc against TinyXML 2.6: loading and saving the 10 MB store document
// (UTF-8 with a declaration), and building a parent of 50,000 elements one
// call at a time, then printing it.
#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common_bench_ratio.h"
#include "medialib_xml_doc_store.h"
#include "mls/xml/xml_doc.h"

namespace {

// Records added per iteration in both add benchmarks.
constexpr int kAdded = 50000;
// This is a tenth of kAdded.
constexpr int kFrontInserts = 5000;

// Made once: a scratch folder holding store.xml, written from the shared UTF-8 document. The save
// benchmarks write beside it, and main removes the whole folder.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string path = (std::filesystem::temp_directory_path() / "xml-bench-XXXXXX").string();
        if (mkdtemp(path.data()) == nullptr) {
            std::perror("scratch folder");
            std::exit(1);
        }
        // Binary mode keeps the CRLF bytes unchanged.
        std::ofstream(path + "/store.xml", std::ios::binary) << xml_bench::StoreUtf8();
        return path;
    }();
    return folder;
}

// The first call here is what creates the folder and writes store.xml.
std::string FilePath(const char* name) {
    return Folder() + "/" + name;
}

// Every benchmark reports "rate": store bytes per second for loads and
// saves, elements per second for the additions.
void SetRate(benchmark::State& state, double unitsPerIteration) {
    state.counters["rate"] = benchmark::Counter(
        unitsPerIteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Loads and saves are rated by the size of the generated text, whatever size the saved file ends
// up having.
void SetStoreBytes(benchmark::State& state) {
    SetRate(state, static_cast<double>(xml_bench::StoreUtf8().size()));
}

void BM_XmlDocLoad(benchmark::State& state) {
    const plat::WString path = plat::Utf8ToUtf16(FilePath("store.xml"));
    for (auto _ : state) {
        // A new document each iteration; only Load's return value is checked, and the document is
        // then discarded.
        CXmlDoc doc;
        if (!doc.Load(path.c_str())) {
            state.SkipWithError("load failed");
        }
    }
    SetStoreBytes(state);
}

void BM_TinyXmlLoadFile(benchmark::State& state) {
    const std::string path = FilePath("store.xml");
    for (auto _ : state) {
        // The path is given to the constructor and LoadFile reads it with UTF-8 forced.
        TiXmlDocument doc(path);
        if (!doc.LoadFile(TIXML_ENCODING_UTF8)) {
            state.SkipWithError("TinyXML load failed");
        }
    }
    SetStoreBytes(state);
}

void BM_XmlDocSave(benchmark::State& state) {
    // The document is loaded once outside the loop, so each iteration saves the same unchanged
    // document over saved.xml.
    CXmlDoc doc;
    doc.Load(plat::Utf8ToUtf16(FilePath("store.xml")).c_str());
    const plat::WString path = plat::Utf8ToUtf16(FilePath("saved.xml"));
    for (auto _ : state) {
        if (!doc.Save(path.c_str())) {
            state.SkipWithError("save failed");
        }
    }
    SetStoreBytes(state);
}

void BM_TinyXmlSaveFile(benchmark::State& state) {
    TiXmlDocument doc(FilePath("store.xml"));
    doc.LoadFile(TIXML_ENCODING_UTF8);
    // Separate output names keep the two savers from overwriting each other's files.
    const std::string path = FilePath("tiny-saved.xml");
    for (auto _ : state) {
        if (!doc.SaveFile(path)) {
            state.SkipWithError("TinyXML save failed");
        }
    }
    SetStoreBytes(state);
}

// 50,000 records added at the end of one parent, as the store adds them.
void BM_XmlDocAddElements(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration starts from a document with an empty Root, so every run adds to the same
        // starting size.
        CXmlDoc doc(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n</Root>\r\n");
        doc.FindElement(u"Root");
        // Entering Root makes the following AddElement calls add children inside it.
        doc.EnterElement();
        for (int i = 0; i < kAdded; ++i) {
            doc.AddElement(u"LM", u"\u4e00\u90e8\u7535\u5f71");
            // The code relies on GetCurrentElement being the element that the AddElement call just
            // before it added, so the Id lands on that new record.
            doc.SetAttributeAt(doc.GetCurrentElement(), u"Id", i);
        }
        // CXmlDoc's result is already document text, while TinyXML has to print to reach the same
        // point, which is why the TinyXML side includes a printer.
        benchmark::DoNotOptimize(doc.GetDocument().size());
    }
    SetRate(state, kAdded);
}

void BM_TinyXmlAddElements(benchmark::State& state) {
    for (auto _ : state) {
        TiXmlDocument doc;
        // The TinyXML nodes are allocated with new and linked to their parents, and destroying doc
        // at the end of the iteration frees them.
        doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
        auto* root = new TiXmlElement("Root");
        doc.LinkEndChild(root);
        for (int i = 0; i < kAdded; ++i) {
            auto* lm = new TiXmlElement("LM");
            lm->LinkEndChild(new TiXmlText("\xE4\xB8\x80\xE9\x83\xA8\xE7\x94\xB5\xE5\xBD\xB1"));
            lm->SetAttribute("Id", i);
            root->LinkEndChild(lm);
        }
        // Printing into memory gives TinyXML serialized text, like CXmlDoc's document.
        TiXmlPrinter printer;
        doc.Accept(&printer);
        benchmark::DoNotOptimize(printer.Size());
    }
    SetRate(state, kAdded);
}

// Reported only: each insert at the front moves the whole tail.
void BM_XmlDocFrontInserts(benchmark::State& state) {
    for (auto _ : state) {
        CXmlDoc doc(u"<Root>\r\n</Root>\r\n");
        doc.FindElement(u"Root");
        doc.EnterElement();
        for (int i = 0; i < kFrontInserts; ++i) {
            // Resetting and re-entering Root each time puts every XML_ADD_BEFORE insert at the
            // same place inside Root, rather than relative to the previous insert.
            doc.ResetPos();
            doc.FindElement(u"Root");
            doc.EnterElement();
            doc.AddElement(u"LM", u"front", XML_ADD_BEFORE);
        }
        benchmark::DoNotOptimize(doc.GetDocument().size());
    }
    // The rate here is inserts per second.
    SetRate(state, kFrontInserts);
}

BENCHMARK(BM_TinyXmlLoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlDocLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinyXmlSaveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlDocSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinyXmlAddElements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlDocAddElements)->Unit(benchmark::kMillisecond);
// This benchmark is not in the reporter's pairs, so no ratio is printed for it.
BENCHMARK(BM_XmlDocFrontInserts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Three pairs, each CXmlDoc against TinyXML, compared on the "rate" counter.
    RatioReporter reporter({{"BM_XmlDocLoad", "BM_TinyXmlLoadFile"},
                            {"BM_XmlDocSave", "BM_TinyXmlSaveFile"},
                            {"BM_XmlDocAddElements", "BM_TinyXmlAddElements"}},
                           "rate");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // This removes store.xml along with both saved files.
    std::filesystem::remove_all(Folder());
    return 0;
}
