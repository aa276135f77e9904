// The observed label reports each size change to its observer with its id.
#include "mls/widgets/ugc_static.h"

#include "kit_fixture.h"

namespace {

using namespace plat::fw;
namespace ui = plat::ui;

struct SizeObserver : IUGCStaticObserver {
    std::vector<unsigned int> ids;
    void OnUGCStaticSize(unsigned int id) override { ids.push_back(id); }
};

using UGCStaticTest = kit_test::KitTest;

TEST_F(UGCStaticTest, ReportsEverySizeChangeOnlyWithAnObserver) {
    CUGCStatic label;
    ASSERT_TRUE(
        label.Create(u"tags", ui::WS_CHILD | ui::WS_VISIBLE, RECT{0, 0, 100, 20}, &stage_, 1042));
    label.MoveWindow(0, 0, 120, 20);  // a plain label without an observer
    SizeObserver observer;
    label.SetObserver(&observer);
    label.MoveWindow(0, 0, 120, 40);
    label.MoveWindow(10, 0, 120, 40);  // moved, not sized
    label.MoveWindow(10, 0, 80, 40);
    EXPECT_EQ(observer.ids, (std::vector<unsigned int>{1042, 1042}));
    EXPECT_EQ(std::u16string(label.GetWindowText().GetString()), u"tags");
}

}  // namespace
