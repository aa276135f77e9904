// The thumbnail task: the outside grabber first, then the shell's picture
// written as a BMP file that an independent reader checks, and the cases in
// which the task does nothing.
#include "mls/threads/thumbnail_task.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/shell_thumbnail.h"
#include "platform/paths.h"
#include "platform/ui/display.h"
#include "thread_test_support.h"

namespace {

namespace ui = plat::ui;

// What the fake grabber was called with.
struct Capture {
    // Counts calls to FakeCapture; the tests expect 1 when the task reaches the grabber and 0 when
    // it returns first.
    int calls = 0;
    std::string video;
    float position = 0;
    std::string picture;
    // The value FakeCapture returns: 1 makes the task stop after the grabber, while 0 lets it go
    // on to the shell provider.
    int answer = 0;
};
Capture g_capture;

// Copies each argument into g_capture, which SetUp resets before every test, and returns the
// preset answer.
int FakeCapture(const char* video, float position, const char* picture) {
    ++g_capture.calls;
    g_capture.video = video;
    g_capture.position = position;
    g_capture.picture = picture;
    return g_capture.answer;
}

// An independent reading of a BMP file's headers and pixels.
struct BmpFile {
    std::string bytes;
    // Reads a value in host byte order at a byte offset; memcpy avoids an unaligned load. Callers
    // check that the file exists before reading.
    uint32_t U32(size_t at) const {
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }
    uint16_t U16(size_t at) const {
        uint16_t value = 0;
        std::memcpy(&value, bytes.data() + at, 2);
        return value;
    }
};

class ThumbnailTask : public ::testing::Test {
protected:
    // The video file must exist on disk, because a missing video makes the task do nothing. The
    // provider lambda reads picture_ when it is called, so picture_ can be created after the
    // lambda is installed.
    void SetUp() override {
        g_capture = Capture{};
        root_ = std::getenv("VXT_ROOT");
        // A name outside ASCII, to see the grabber's paths in the ANSI code page.
        std::ofstream(root_ + "/\xE7\x89\x87 clip.avi") << "video";
        // The same file as the one written above, named by its Windows path.
        task_.m_strVideoPath = plat::ToWindowsPathW(root_) + u"\\\u7247 clip.avi";
        task_.m_strPicturePath = plat::ToWindowsPathW(root_) + u"\\\u7247 clip.bmp";
        // Records the request so that tests can see whether the shell was asked.
        plat::com::InstallThumbnailProvider(
            [this](const plat::com::ThumbnailRequest& request, ui::BitmapPtr* picture) {
                asked_ = request;
                *picture = picture_;
                return plat::S_OK;
            });
        // 3 x 2: top row red, green, blue; bottom row white, grey, black.
        picture_ = ui::Bitmap::Create(3, 2);
        const uint32_t pixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                   0xFFFFFFFF, 0xFF808080, 0xFF000000};
        // The row stride is 3 pixels of 4 bytes each, which is 12 bytes.
        picture_->WritePixels(pixels, 3 * sizeof(uint32_t));
    }
    // Removes the provider so that no lambda holding this fixture outlives it.
    void TearDown() override { plat::com::InstallThumbnailProvider({}); }

    // Returns nullopt when the task wrote no file; the tests use that to prove nothing was
    // written.
    std::optional<BmpFile> Picture() const {
        std::ifstream file(root_ + "/\xE7\x89\x87 clip.bmp", std::ios::binary);
        if (!file) {
            return std::nullopt;
        }
        return BmpFile{std::string(std::istreambuf_iterator<char>(file), {})};
    }

    std::string root_;
    CThumbNailTask task_;
    ui::BitmapPtr picture_;
    std::optional<plat::com::ThumbnailRequest> asked_;
};

// With a nonzero answer, the provider is never asked and no BMP appears, since the fake grabber
// writes nothing.
TEST_F(ThumbnailTask, AGrabberThatSucceedsIsAllThatRuns) {
    g_capture.answer = 1;
    task_.m_pfnCapture = FakeCapture;

    task_.Run();

    EXPECT_EQ(g_capture.calls, 1);
    const std::string folder = plat::ToWindowsPath(root_);
    EXPECT_EQ(g_capture.video, folder + "\\\xC6\xAC clip.avi");
    EXPECT_EQ(g_capture.position, 0.5f);
    EXPECT_EQ(g_capture.picture, folder + "\\\xC6\xAC clip.bmp");
    EXPECT_FALSE(asked_);
    EXPECT_FALSE(Picture());
}

TEST_F(ThumbnailTask, TheShellsPictureIsWrittenAsABottomUpBmp) {
    g_capture.answer = 0;
    task_.m_pfnCapture = FakeCapture;

    task_.Run();

    EXPECT_EQ(g_capture.calls, 1);
    ASSERT_TRUE(asked_);
    EXPECT_EQ(asked_->path, task_.m_strVideoPath);
    EXPECT_EQ(asked_->options.size, (ui::Size{200, 150}));
    EXPECT_EQ(asked_->options.colorDepth, 32u);
    EXPECT_EQ(asked_->options.flags, plat::com::IEIFLAG_ASPECT);
    EXPECT_EQ(asked_->options.priority, 0u);

    const auto file = Picture();
    ASSERT_TRUE(file);
    const uint32_t stride = 12;  // 3 pixels of 3 bytes, padded to 4
    // 54 is the 14-byte file header plus the 40-byte info header, so the file is 54 + 24 = 78
    // bytes.
    ASSERT_EQ(file->bytes.size(), 54u + 2 * stride);
    EXPECT_EQ(file->bytes.substr(0, 2), "BM");
    // The offsets follow the BMP layout: 2 is the file size, 6 is reserved, 10 is the pixel
    // offset, 14 is the info header size, 18 is the width and 22 is the height.
    EXPECT_EQ(file->U32(2), 54u + 2 * stride);
    EXPECT_EQ(file->U32(6), 0u);
    EXPECT_EQ(file->U32(10), 54u);
    EXPECT_EQ(file->U32(14), 40u);
    EXPECT_EQ(file->U32(18), 3u);
    // A positive height means the rows are stored bottom-up.
    EXPECT_EQ(file->U32(22), 2u);
    EXPECT_EQ(file->U16(26), 1u);
    EXPECT_EQ(file->U16(28), 24u);
    // Covers compression, image size, both resolutions, colours used and important colours, all
    // zero.
    for (size_t field = 30; field < 54; field += 4) {
        EXPECT_EQ(file->U32(field), 0u) << field;
    }
    const std::string pixels = file->bytes.substr(54);
    // The bottom row comes first as BGR: white, grey and black, then 3 padding bytes. The top row
    // follows: red (00 00 FF), green and blue, then padding.
    EXPECT_EQ(pixels, std::string("\xFF\xFF\xFF\x80\x80\x80\x00\x00\x00\x00\x00\x00"
                                  "\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00\x00\x00\x00",
                                  24));
}

// Even with an 8-bit display, the file keeps 24-bit pixels and the same 78 bytes.
TEST_F(ThumbnailTask, APaletteDisplayStillGets24Bits) {
    ui::SetDisplayBitsPerPixel(8);

    task_.Run();

    const auto file = Picture();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->U16(28), 24u);
    EXPECT_EQ(file->bytes.size(), 54u + 24u);
}

TEST_F(ThumbnailTask, RunsAsAQueuedTask) {
    CTaskqueue queue;
    queue.Start(1);
    auto* task = new CThumbNailTask;
    task->m_strVideoPath = task_.m_strVideoPath;
    task->m_strPicturePath = task_.m_strPicturePath;
    // A nonzero return means the queue accepted the task; the test then polls until the file
    // appears.
    EXPECT_NE(queue.AddTask(task), 0u);

    EXPECT_TRUE(vxt_test::Eventually([&] { return Picture().has_value(); }));

    queue.RequestStop();
    queue.Stop(TRUE, 300);
}

// Each case must leave the grabber uncalled, the provider unasked and no file behind.
TEST_F(ThumbnailTask, CasesThatDoNothing) {
    task_.m_pfnCapture = FakeCapture;
    const plat::WString video = task_.m_strVideoPath;
    const plat::WString picture = task_.m_strPicturePath;
    const struct {
        const char* what;
        plat::WString video;
        plat::WString picture;
    } cases[] = {
        {"no video path", u"", picture},
        {"no picture path", video, u""},
        {"a missing video", video + u".missing", picture},
    };
    for (const auto& c : cases) {
        task_.m_strVideoPath = c.video;
        task_.m_strPicturePath = c.picture;
        task_.Run();
        EXPECT_EQ(g_capture.calls, 0) << c.what;
        EXPECT_FALSE(asked_) << c.what;
        EXPECT_FALSE(Picture()) << c.what;
    }

    // An existing picture also stops the task, which leaves the old contents untouched.
    std::ofstream(root_ + "/\xE7\x89\x87 clip.bmp") << "old";
    task_.m_strVideoPath = video;
    task_.m_strPicturePath = picture;
    task_.Run();
    EXPECT_EQ(g_capture.calls, 0);
    EXPECT_EQ(Picture()->bytes, "old");
}

TEST_F(ThumbnailTask, WithoutAShellPictureNothingIsWritten) {
    plat::com::InstallThumbnailProvider({});
    task_.Run();
    EXPECT_FALSE(Picture());
}

// A null bitmap, an empty path and a missing folder each give FALSE and write nothing; only the
// valid path writes the file.
TEST_F(ThumbnailTask, SaveBitmapRefusals) {
    EXPECT_EQ(task_.SaveBitmap(nullptr, task_.m_strPicturePath), FALSE);
    EXPECT_EQ(task_.SaveBitmap(picture_, u""), FALSE);
    EXPECT_EQ(task_.SaveBitmap(picture_, plat::ToWindowsPathW(root_) + u"\\no folder\\x.bmp"),
              FALSE);
    EXPECT_FALSE(Picture());
    EXPECT_EQ(task_.SaveBitmap(picture_, task_.m_strPicturePath), TRUE);
    EXPECT_TRUE(Picture());
}

}  // namespace
