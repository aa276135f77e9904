/*
 * Tests named shared memory across processes. Create makes a zero-filled object of the asked size,
 * whose object file the test expects to have mode 0600; Open finds it by name, and Map gives a
 * view of the whole object. A child started by InChild opens the same name and writes through its
 * own view, and the parent's view then shows those bytes. A second Create of an existing name
 * reports existed() and keeps the first size, and a size of zero is refused with EINVAL. An open
 * view keeps the object alive after its handle is closed; the object file goes with the last view.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "helpers/object_files.h"
#include "platform/shared_mapping.h"

namespace fs = std::filesystem;
using plat::MappedView;
using plat::SharedMapping;

namespace {

constexpr uint64_t kSize = 10486785;  // not a whole number of pages

TEST(SharedMapping, ZeroedNamedMemorySeenByAnotherProcess) {
    EXPECT_EQ(SharedMapping::Open("vq-file-1-2").error(), ENOENT);
    SharedMapping mapping = SharedMapping::Create("vq-file-1-2", kSize);
    ASSERT_TRUE(mapping) << mapping.error();
    EXPECT_FALSE(mapping.existed());
    EXPECT_EQ(mapping.size(), kSize);
    struct stat info {};
    ASSERT_EQ(stat(ObjectFile("mapping", "vq-file-1-2").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    MappedView view = mapping.Map();
    ASSERT_TRUE(view) << view.error();
    ASSERT_EQ(view.size(), kSize);
    const auto* bytes = static_cast<const unsigned char*>(view.data());
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[kSize - 1], 0);

    EXPECT_EQ(InChild([] {
                  SharedMapping theirs = SharedMapping::Open("vq-file-1-2");
                  MappedView their = theirs.Map();
                  if (!their || their.size() != kSize) {
                      return 1;
                  }
                  std::memcpy(their.data(), "VQFLASH1", 8);
                  static_cast<unsigned char*>(their.data())[kSize - 1] = 0xAB;
                  return 0;
              }),
              0);
    EXPECT_EQ(std::memcmp(view.data(), "VQFLASH1", 8), 0);
    EXPECT_EQ(bytes[kSize - 1], 0xAB);

    // An existing mapping keeps its size whatever a second creator asks.
    SharedMapping again = SharedMapping::Create("vq-file-1-2", 4096);
    EXPECT_TRUE(again.existed());
    EXPECT_EQ(again.size(), kSize);
    EXPECT_EQ(SharedMapping::Create("empty", 0).error(), EINVAL);
}

TEST(SharedMapping, AViewKeepsTheObjectAfterItsHandleClosed) {
    SharedMapping mapping = SharedMapping::Create("kept", 4096);
    MappedView view = mapping.Map();
    mapping.Close();
    EXPECT_TRUE(fs::exists(ObjectFile("mapping", "kept")));
    EXPECT_TRUE(SharedMapping::Open("kept"));
    view.Unmap();
    EXPECT_FALSE(fs::exists(ObjectFile("mapping", "kept")));
    // A default-constructed mapping has no object behind it, so mapping it gives an empty, false
    // view.
    EXPECT_FALSE(SharedMapping().Map());
}

}  // namespace
