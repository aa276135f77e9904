// Each library exports exactly its documented names and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "osd_library.h"

namespace {

using osd_test::Build;

std::set<std::string> DefinedDynamicSymbols(const char* library) {
    const std::string command = std::string("nm -D --defined-only '") + library + "'";
    std::set<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address;
        std::string type;
        std::string name;
        if (fields >> address >> type >> name) {
            names.insert(name);
        }
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return names;
}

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
    EXPECT_EQ(DefinedDynamicSymbols(osd_test::LibraryPath(Build::Panelkit)), kSharedExports);
}

TEST(ExportsTest, PanelwatchAddsItsThreeExports) {
    std::set<std::string> expected = kSharedExports;
    expected.insert({"PanelkitInit2", "GetMainHwnd", "PanelkitHideMainW"});
    EXPECT_EQ(DefinedDynamicSymbols(osd_test::LibraryPath(Build::Panelwatch)), expected);
}

}  // namespace
