// Each library exports exactly its documented names and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "exported_symbols.h"
#include "osd_library.h"

namespace {

using osd_test::Build;

// The names both builds must define, held in a std::set so the equality checks below ignore order
// and fail on any extra or missing name.
const std::set<std::string> kSharedExports = {
    "PanelkitInit",
    "PanelkitRegisterCallBackOSDResult",
    "PanelkitRegisterCallBackSetChecked",
    "PanelkitRegisterCallBackGetChecked",
    "PanelkitCreate",
    "PanelkitSetTitle",
    "PanelkitSetMessage",
    "PanelkitSetProcess",
    "PanelkitSetOKVisible",
    "PanelkitSetCancelVisible",
    "PanelkitSetCheckBoxVisible",
    "PanelkitSetCheckBox",
    "PanelkitGetCheckBox",
    "PanelkitShowWindow",
    "PanelkitHide",
    "PanelkitMinimize",
    "PanelkitMessageLoop",
    "PanelkitMessageLoopStop",
    "PanelkitClose",
    "nsqdebug",
};

TEST(ExportsTest, PanelkitExportsTheSharedList) {
    // DefinedDynamicSymbols reads the names the built library file defines, so a name exported by
    // accident also breaks the comparison.
    EXPECT_EQ(DefinedDynamicSymbols(osd_test::LibraryPath(Build::Panelkit)), kSharedExports);
}

TEST(ExportsTest, PanelwatchAddsItsThreeExports) {
    // A copy, so inserting the three extra names leaves kSharedExports unchanged for the Panelkit
    // test.
    std::set<std::string> expected = kSharedExports;
    expected.insert({"PanelkitInit2", "GetMainHwnd", "PanelkitHideMainW"});
    EXPECT_EQ(DefinedDynamicSymbols(osd_test::LibraryPath(Build::Panelwatch)), expected);
}

}  // namespace
