// The sub-control map: names to pointers it does not own, and hooks that do
// nothing until a derived manager gives them a meaning.
#include "mls/threads/sub_control_mgr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RecordingMgr : public CSubControlMgr {
public:
    void ThirdHook(uintptr_t argument) override { calls.push_back(argument); }
    std::vector<uintptr_t> calls;
};

TEST(SubControlMgr, NamesMapToPointersAndOnlyOverriddenHooksAct) {
    auto* control = reinterpret_cast<CSubControl*>(uintptr_t{0x1000});
    RecordingMgr mgr;
    mgr.m_mapSubControls[u"play"] = control;
    mgr.m_mapSubControls[u"volume"] = nullptr;
    CSubControlMgr& base = mgr;

    base.FirstHook(1, 2, 3, 4);
    base.SecondHook(1, 2);
    base.ThirdHook(7);
    base.FourthHook(8);

    EXPECT_EQ(mgr.calls, std::vector<uintptr_t>{7});
    ASSERT_EQ(mgr.m_mapSubControls.size(), 2u);
    EXPECT_EQ(mgr.m_mapSubControls.begin()->first, u"play");
    EXPECT_EQ(mgr.m_mapSubControls.at(u"play"), control);
}

}  // namespace
