// The registry's cross-process lock: a writer that holds it for ever fails
// the others' writes with a clear error after a bound instead of hanging
// them, and the lock serves again once it is let go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/registry.h"
#include "registry_store.h"

namespace {

// Sets one more value ("v0", "v1", ...).
plat::LStatus AddValue(plat::reg::HiveStore& hive) {
    return hive.Modify([](plat::reg::HiveKey& root) {
        const std::string name = "v" + std::to_string(root.values.size());
        root.SetValue(plat::Utf8ToUtf16(name), plat::REG_SZ, "x");
        return plat::ERROR_SUCCESS;
    });
}

TEST(HiveLock, AHolderThatNeverLetsGoFailsTheWriteInsteadOfHangingIt) {
    const std::string file = std::string(std::getenv("VXT_ROOT")) + "/hive/machine.hive";
    plat::reg::HiveStore hive(file, 0644, std::chrono::milliseconds(200));
    ASSERT_EQ(AddValue(hive), plat::ERROR_SUCCESS);  // makes the folder and the lock file

    const int holder = open((file + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    EXPECT_EQ(AddValue(hive), plat::ERROR_TIMEOUT);
    close(holder);

    EXPECT_EQ(AddValue(hive), plat::ERROR_SUCCESS);
    ASSERT_EQ(hive.Refresh(), plat::ERROR_SUCCESS);
    EXPECT_EQ(hive.Root().values.size(), 2u);  // the timed-out write left nothing behind
}

}  // namespace
