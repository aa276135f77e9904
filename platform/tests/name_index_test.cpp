// The case-insensitive lookup keeps a per-folder index of names: it must
// see every change to the folder, the layer's own and everybody else's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// The fixture works in the folder "flat" under the VXT_ROOT environment variable, which must be
// set because its value goes straight into a path; SetUp creates the folder if it is missing.
class NameIndex : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(std::getenv("VXT_ROOT")) / "flat";
        fs::create_directories(folder_);
    }
    // The native path the layer resolves `name` in the folder to.
    std::string Resolve(const std::string& name) const {
        // A path the layer cannot resolve becomes an empty string, so a failed lookup shows up as
        // a mismatch instead of an exception.
        return plat::ToNativePath((folder_ / name).string()).value_or("");
    }
    // Outside changes land after the layer's last look at the folder, in a
    // later tick of the file system's clock.
    static void NextTick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }
    // Creates the file, or opens an existing one without changing it, through raw system calls so
    // the layer sees it only as an outside change.
    static void Touch(const fs::path& path) { close(open(path.c_str(), O_CREAT | O_WRONLY, 0644)); }

    fs::path folder_;
};

TEST_F(NameIndex, ChangesByOthersAreSeen) {
    Touch(folder_ / "Alpha.txt");
    EXPECT_EQ(Resolve("ALPHA.TXT"), (folder_ / "Alpha.txt").string());
    // A name with no match in the folder resolves to the spelling that was asked for.
    EXPECT_EQ(Resolve("BETA.TXT"), (folder_ / "BETA.TXT").string());  // missing: as written
    NextTick();
    Touch(folder_ / "Beta.txt");
    EXPECT_EQ(Resolve("BETA.TXT"), (folder_ / "Beta.txt").string());
    NextTick();
    // The rename happens outside the layer: the old name must stop matching and the new one must
    // start.
    fs::rename(folder_ / "Alpha.txt", folder_ / "Gamma.txt");
    EXPECT_EQ(Resolve("alpha.txt"), (folder_ / "alpha.txt").string());
    EXPECT_EQ(Resolve("GAMMA.txt"), (folder_ / "Gamma.txt").string());
    NextTick();
    // The folder itself replaced by another of the same name.
    fs::rename(folder_, folder_.string() + ".old");
    // A new folder now sits at the same path, so the old entry must be gone and the new file must
    // be found.
    fs::create_directories(folder_);
    Touch(folder_ / "Delta.txt");
    EXPECT_EQ(Resolve("gamma.txt"), (folder_ / "gamma.txt").string());
    EXPECT_EQ(Resolve("DELTA.TXT"), (folder_ / "Delta.txt").string());
}

TEST_F(NameIndex, OwnChangesKeepTheIndexTrue) {
    Touch(folder_ / "seed.txt");
    // This first lookup builds the index before the layer's own changes begin.
    EXPECT_EQ(Resolve("SEED.TXT"), (folder_ / "seed.txt").string());  // index built
    // There is no NextTick in this loop, so each new name must be found right after the layer
    // itself creates it.
    for (int i = 0; i < 50; ++i) {
        const std::string name = "File" + std::to_string(i) + ".txt";
        FILE* file = plat::fs::Open((folder_ / name).string(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
        EXPECT_EQ(Resolve("file" + std::to_string(i) + ".TXT"), (folder_ / name).string());
    }
    ASSERT_TRUE(plat::fs::CopyFile((folder_ / "seed.txt").string(), (folder_ / "Copy.txt").string(),
                                   false));
    EXPECT_EQ(Resolve("COPY.TXT"), (folder_ / "Copy.txt").string());
    ASSERT_TRUE(
        plat::fs::Rename((folder_ / "Copy.txt").string(), (folder_ / "Moved.txt").string()));
    EXPECT_EQ(Resolve("copy.txt"), (folder_ / "copy.txt").string());
    EXPECT_EQ(Resolve("MOVED.txt"), (folder_ / "Moved.txt").string());
    ASSERT_TRUE(plat::fs::Remove((folder_ / "Moved.txt").string()));
    EXPECT_EQ(Resolve("moved.txt"), (folder_ / "moved.txt").string());
    ASSERT_TRUE(plat::fs::CreateDirectories((folder_ / "Sub" / "Deeper").string()));
    // Each component of the path is matched without regard to case, here a folder inside a folder.
    EXPECT_EQ(Resolve("SUB/DEEPER"), (folder_ / "Sub" / "Deeper").string());
    ASSERT_TRUE(plat::fs::WriteFileAtomic((folder_ / "Atomic.txt").string(), "x"));
    EXPECT_EQ(Resolve("atomic.TXT"), (folder_ / "Atomic.txt").string());
    EXPECT_GT(plat::fs::RemoveAll((folder_ / "Sub").string()), 0);
    // After RemoveAll, the removed folder resolves again to the spelling asked for.
    EXPECT_EQ(Resolve("sub"), (folder_ / "sub").string());
}

TEST_F(NameIndex, TwoSpellingsOfOneNameStayResolvable) {
    Touch(folder_ / "Same.txt");
    Touch(folder_ / "SAME.txt");
    const std::string first = Resolve("same.txt");
    EXPECT_TRUE(first == (folder_ / "Same.txt").string() ||
                first == (folder_ / "SAME.txt").string());
    // Removing whichever spelling resolved first must leave the lookup pointing at the other one,
    // which still exists.
    ASSERT_TRUE(plat::fs::Remove(first));
    const std::string other = Resolve("same.txt");
    EXPECT_NE(other, first);
    EXPECT_TRUE(fs::exists(other));
}

}  // namespace
