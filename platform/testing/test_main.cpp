// Test main of the whole suite: every test gets a fresh temporary root
// (VXT_ROOT) for the platform's drives, temp and data folders, so no test
// touches the user's own folders or sees another test's files, whether ctest
// runs it alone or the whole binary runs in one process. The runtime folder
// is the binary's session, one for all its tests (see
// session_runtime_folder.h).
// Windows render headless, whatever display the caller has: the tests of
// the X11 display start an X server of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "session_runtime_folder.h"

namespace {

class TempRootPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        if (keepCallersRoot_) {
            return;
        }
        // Not the throwing form: a case may have pointed TMPDIR somewhere gone.
        std::error_code ec;
        std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        if (ec) {
            temp = "/tmp";
        }
        std::string pattern = (temp / "vxt-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        root_ = pattern;
        setenv("VXT_ROOT", root_.c_str(), 1);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (!root_.empty() && std::getenv("VXT_KEEP_ROOT") == nullptr) {
            std::error_code ec;
            std::filesystem::remove_all(root_, ec);
        }
        root_.clear();
    }

private:
    // VXT_KEEP_ROOT with a root set: the caller's root is used and kept.
    const bool keepCallersRoot_ =
        std::getenv("VXT_KEEP_ROOT") != nullptr && std::getenv("VXT_ROOT") != nullptr;
    std::string root_;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("VXT_DISPLAY", "headless", 1);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new vxt_test::SessionRuntimeFolder);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TempRootPerTest);
    return RUN_ALL_TESTS();
}
