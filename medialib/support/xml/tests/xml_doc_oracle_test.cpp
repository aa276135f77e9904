// The differential oracle: seeded random edit scripts on generated
// documents; after every step the records must agree with their own text
// and equal those of a fresh parse of it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "mls/xml/xml_doc.h"
#include "xml_doc_checker.h"
#include "xml_doc_edit_script.h"

namespace {

constexpr int kSeeds = 200;
constexpr int kSteps = 150;

TEST(XmlDocOracle, RandomEditScriptsMatchAFreshParse) {
    for (int seed = 1; seed <= kSeeds; ++seed) {
        std::mt19937 random(static_cast<uint32_t>(seed));
        auto pick = [&](uint32_t count) {
            return std::uniform_int_distribution<uint32_t>(0, count - 1)(random);
        };
        CXmlDoc doc(xml_edit_script::GenerateDocument(pick));
        ASSERT_TRUE(doc.IsWellFormed()) << plat::Utf16ToUtf8(doc.GetDocument());
        std::string log;
        for (int step = 0; step < kSteps; ++step) {
            const plat::WString before = doc.GetDocument();
            log += xml_edit_script::Step(doc, pick) + "\n";
            const std::string problems = TableProblems(doc) + DifferenceFromFreshParse(doc);
            ASSERT_EQ(problems, "") << "seed " << seed << ", steps:\n"
                                    << log << "before:\n"
                                    << plat::Utf16ToUtf8(before) << "\nafter:\n"
                                    << plat::Utf16ToUtf8(doc.GetDocument());
        }
    }
}

}  // namespace
