// The shell's thumbnail: no provider by default, the checks before the
// provider is asked, and what the provider is given.
#include "platform/com/shell_thumbnail.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/com/apartment.h"
#include "platform/paths.h"

namespace {

using namespace plat::com;
using plat::ui::Bitmap;

class ShellThumbnail : public ::testing::Test {
protected:
    // Writes clip.avi under VXT_ROOT for the existence checks to find. folder_ is that root in
    // Windows form, with no trailing backslash.
    void SetUp() override {
        const std::string root = std::getenv("VXT_ROOT");
        std::ofstream(root + "/clip.avi") << "video";
        folder_ = plat::ToWindowsPathW(root);
        plat::com::CoInitialize();
    }
    void TearDown() override {
        // Installing an empty provider removes the test's own, so the next test starts with none.
        InstallThumbnailProvider({});
        plat::com::CoUninitialize();
    }

    ThumbnailOptions Options() const {
        ThumbnailOptions options;
        // priority is left at its default, which the provider is expected to receive as 0.
        options.size = Size{200, 150};
        options.colorDepth = 32;
        options.flags = IEIFLAG_ASPECT;
        return options;
    }

    plat::WString folder_;
};

TEST_F(ShellThumbnail, WithoutAProviderTheInterfaceIsNotAvailable) {
    BitmapPtr picture = Bitmap::Create(1, 1);
    // With no provider the call fails and still clears the bitmap that was passed in.
    EXPECT_EQ(ExtractShellThumbnail(folder_, u"clip.avi", Options(), &picture),
              plat::E_NOINTERFACE);
    EXPECT_EQ(picture, nullptr);
}

TEST_F(ShellThumbnail, TheProviderGetsThePathAndTheOptions) {
    std::optional<ThumbnailRequest> asked;
    const BitmapPtr made = Bitmap::Create(4, 3);
    InstallThumbnailProvider([&](const ThumbnailRequest& request, BitmapPtr* picture) {
        asked = request;
        *picture = made;
        return plat::S_OK;
    });
    BitmapPtr picture;

    // With and without the folder's trailing backslash.
    for (const plat::WString& folder : {folder_, folder_ + u"\\"}) {
        asked.reset();
        ASSERT_EQ(ExtractShellThumbnail(folder, u"clip.avi", Options(), &picture), plat::S_OK);
        EXPECT_EQ(picture, made);
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->path, folder_ + u"\\clip.avi");
        EXPECT_EQ(asked->options.size, (Size{200, 150}));
        EXPECT_EQ(asked->options.colorDepth, 32u);
        EXPECT_EQ(asked->options.flags, IEIFLAG_ASPECT);
        EXPECT_EQ(asked->options.priority, 0u);
    }
}

TEST_F(ShellThumbnail, FailuresBeforeAndFromTheProvider) {
    int calls = 0;
    plat::HResult answer = plat::E_FAIL;
    InstallThumbnailProvider([&](const ThumbnailRequest&, BitmapPtr* picture) {
        ++calls;
        *picture = Bitmap::Create(1, 1);  // dropped when the answer is a failure
        return answer;
    });
    BitmapPtr picture;
    // A missing folder, a missing file and a null output are each refused before the provider is
    // reached, so calls stays 0.
    EXPECT_EQ(ExtractShellThumbnail(folder_ + u"\\missing", u"clip.avi", Options(), &picture),
              plat::HResultFromWin32(plat::ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(ExtractShellThumbnail(folder_, u"other.avi", Options(), &picture),
              plat::HResultFromWin32(plat::ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ExtractShellThumbnail(folder_, u"clip.avi", Options(), nullptr), plat::E_POINTER);
    EXPECT_EQ(calls, 0);

    // A failure from the provider leaves the output null, even though the provider stored a
    // bitmap.
    EXPECT_EQ(ExtractShellThumbnail(folder_, u"clip.avi", Options(), &picture), plat::E_FAIL);
    EXPECT_EQ(picture, nullptr);
    answer = plat::S_OK;
    EXPECT_EQ(ExtractShellThumbnail(folder_, u"clip.avi", Options(), &picture), plat::S_OK);
    EXPECT_NE(picture, nullptr);

    // With COM stopped the provider is not asked. calls ends at 2, counting only the two provider
    // answers above.
    plat::com::CoUninitialize();
    EXPECT_EQ(ExtractShellThumbnail(folder_, u"clip.avi", Options(), &picture),
              plat::CO_E_NOTINITIALIZED);
    // COM is started again so that TearDown's stop stays balanced.
    plat::com::CoInitialize();
    EXPECT_EQ(calls, 2);
}

}  // namespace
