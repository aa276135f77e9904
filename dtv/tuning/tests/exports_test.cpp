// Airtuner.dll exports exactly its 19 names, and nothing else.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "exported_symbols.h"

namespace {

TEST(Exports, ExactlyTheTuningFunctions) {
    const std::set<std::string> expected = {
        "vxt_dtv_version",
        "vxt_dtv_init",
        "vxt_dtv_reset",
        "vxt_dtv_is_removed",
        "vxt_dtv_process_pause",
        "vxt_dtv_process_resume",
        "vxt_dtv_process_pes_pause",
        "vxt_dtv_process_pes_resume",
        "vxt_dtv_settuner",
        "vxt_dtv_switchchannel",
        "vxt_dtv_filter_create",
        "vxt_dtv_filter_close",
        "vxt_dtv_filter_addpid",
        "vxt_dtv_filter_read",
        "vxt_dtv_filter_clear",
        "vxt_dtv_filter_enable",
        "vxt_dtv_filter_disable",
        "vxt_dtv_get_current_tsid",
        "vxt_dtv_get_current_serviceid",
    };
    // The size check guards the list itself: a duplicated entry collapses in the set and leaves
    // fewer than 19 names, so this fails before the library is compared.
    ASSERT_EQ(expected.size(), 19u);
    // Set equality fails both on an export the list lacks and on a listed name the library does
    // not define; order plays no part.
    EXPECT_EQ(DefinedDynamicSymbols(AIRTUNER_LIBRARY), expected);
}

}  // namespace
