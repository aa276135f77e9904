/*
 * Tests for the log writer, run against the real file AutoUpdateLog.log in the folder named by
 * VXT_ROOT. The fixture pins the clock through SetLogClockForTesting, so every expected line
 * carries the same stamp. It also saves and restores g_logThreshold, and closes the log after each
 * test so the next test reopens it. The cases check the exact line layout, level names and
 * filtering, failure when no time or no file is available, and rollover to AutoUpdateLog.old.log
 * once the log passes 10 MiB, including with eight threads at once. Sparse files give large
 * starting sizes without writing their bytes.
 */
#include "common/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The rollover limit the tests probe around: a log of exactly this size is still appended to,
// while one byte more rolls over.
constexpr off_t kTenMiB = 10 * 1024 * 1024;
const char* const kLog = "AutoUpdateLog.log";
// Where a rolled-over log goes; each rollover replaces whatever is already here.
const char* const kOldLog = "AutoUpdateLog.old.log";

// The log lives in the current folder: each test works in its own root, at a
// fixed time (15 March 2010, 09:05:07), and leaves the process-wide threshold
// and clock as it found them.
class LogTest : public testing::Test {
protected:
    void SetUp() override {
        // Saved before any test changes it, so TearDown can put back the value the process had.
        savedThreshold_ = g_logThreshold;
        const char* root = std::getenv("VXT_ROOT");
        // The log is opened by a relative name, so the working directory must be the test root;
        // without VXT_ROOT the test stops here.
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(chdir(root), 0);
        // A clock that always succeeds with fixed fields; std::tm counts years from 1900 and
        // months from zero, and these fields give the stamp in every expected line below.
        SetLogClockForTesting([](std::tm& out) {
            out = std::tm{};
            out.tm_year = 110;
            out.tm_mon = 2;
            out.tm_mday = 15;
            out.tm_hour = 9;
            out.tm_min = 5;
            out.tm_sec = 7;
            return true;
        });
    }
    void TearDown() override {
        // Closing first lets the next test start with no open handle; the empty function then
        // removes the test clock.
        CloseLog();
        g_logThreshold = savedThreshold_;
        SetLogClockForTesting({});
    }

    static std::string Read(const char* name) {
        std::ifstream in(name, std::ios::binary);
        // Reads every byte, so the \r\n endings are compared exactly as written; a missing file
        // yields an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A sparse file of the given size, so no test writes megabytes.
    static void MakeSparse(const char* name, off_t size) {
        const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate extends the new file with a hole, so its size is exact although no data is
        // written.
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
    }
    static std::string Tail(const char* name, off_t from) {
        // Drops the first `from` bytes, the zero-filled start, leaving only what the log appended.
        return Read(name).substr(static_cast<size_t>(from));
    }

private:
    int32_t savedThreshold_ = LOG_DEBUG;
};

TEST_F(LogTest, LinesHaveTheExactFormat) {
    // Each line is a stamp, a right-aligned level name, a colon, a tab, then the message, ending
    // in \r\n.
    ASSERT_EQ(WriteLog(LOG_INFO, "CUpdateManager::Init - %s", "Over"), 0);
    // A newline inside the message also becomes \r\n, and the second part gets no stamp of its
    // own.
    ASSERT_EQ(WriteLog(LOG_WARNING, "two\nlines %d", 2), 0);
    EXPECT_EQ(Read(kLog),
              " 20100315#09:05:07    INFO: \tCUpdateManager::Init - Over\r\n"
              " 20100315#09:05:07 WARNING: \ttwo\r\nlines 2\r\n");
}

TEST_F(LogTest, LevelNamesAndThreshold) {
    // Names are right-aligned to seven characters and indexed by the level value.
    const char* const names[] = {"  DEBUG", "   INFO", " NOTICE", "WARNING",
                                 "  ERROR", " SEVERE", "  FATAL", "   NONE"};
    std::string expected;
    // Every level from LOG_DEBUG to LOG_NONE must come through under the threshold the test starts
    // with.
    for (int32_t level = LOG_DEBUG; level <= LOG_NONE; ++level) {
        ASSERT_EQ(WriteLog(level, "m"), 0);
        expected += std::string(" 20100315#09:05:07 ") + names[level] + ": \tm\r\n";
    }
    // From here a level below LOG_WARNING still returns 0 but writes nothing: filtering is not an
    // error.
    g_logThreshold = LOG_WARNING;
    EXPECT_EQ(WriteLog(LOG_NOTICE, "dropped"), 0);
    EXPECT_EQ(WriteLog(LOG_WARNING, "kept"), 0);
    expected += " 20100315#09:05:07 WARNING: \tkept\r\n";
    // Even at the highest threshold a LOG_NONE line is kept, so only levels below the threshold
    // are dropped.
    g_logThreshold = LOG_NONE;
    EXPECT_EQ(WriteLog(LOG_NONE, "banner"), 0);
    expected += " 20100315#09:05:07    NONE: \tbanner\r\n";
    // Levels outside the table write their number instead of reading past it.
    EXPECT_EQ(WriteLog(9, "odd"), 0);
    // The unknown level is printed as its number, right-aligned in the same seven columns.
    expected += " 20100315#09:05:07       9: \todd\r\n";
    EXPECT_EQ(Read(kLog), expected);
}

TEST_F(LogTest, LongMessageIsWrittenWhole) {
    // Long enough that a short fixed formatting buffer would cut it; the whole message must appear
    // on one line.
    const std::string message(3000, 'm');
    ASSERT_EQ(WriteLog(LOG_ERROR, "%s", message.c_str()), 0);
    EXPECT_EQ(Read(kLog), " 20100315#09:05:07   ERROR: \t" + message + "\r\n");
}

TEST_F(LogTest, NoTimeMeansNoLine) {
    // With a failing clock WriteLog returns -1 before it creates the file.
    SetLogClockForTesting([](std::tm&) { return false; });
    EXPECT_EQ(WriteLog(LOG_ERROR, "x"), -1);
    EXPECT_FALSE(fs::exists(kLog));
}

TEST_F(LogTest, UnopenableLogFailsAndIsRetried) {
    // A directory at the log's path makes the open fail; the failure is not kept, because once the
    // directory is gone the next call opens the file.
    fs::create_directory(kLog);  // a folder where the file should be
    EXPECT_EQ(WriteLog(LOG_ERROR, "lost"), -1);
    fs::remove(kLog);
    EXPECT_EQ(WriteLog(LOG_ERROR, "kept"), 0);
    EXPECT_EQ(Read(kLog), " 20100315#09:05:07   ERROR: \tkept\r\n");
}

TEST_F(LogTest, RolloverTable) {
    const std::string line1 = " 20100315#09:05:07    INFO: \tfirst\r\n";
    const std::string line2 = " 20100315#09:05:07    INFO: \tsecond\r\n";
    struct Case {
        const char* name;
        off_t startSize;
        bool rollsAtFirstLine;
        bool rollsAtSecondLine;
    };
    // Worked example: at kTenMiB the first line is appended, which takes the log past the limit,
    // so the second line first moves that file aside; at kTenMiB + 1 the first line already finds
    // the log over the limit.
    const Case cases[] = {
        {"small log", 100, false, false},
        {"exactly 10 MiB is appended to", kTenMiB, false, true},
        {"one byte over rolls over", kTenMiB + 1, true, false},
        {"12 MiB at start rolls at once", 12 * 1024 * 1024, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no open handle and neither file, so sizes from the previous case
        // cannot carry over.
        CloseLog();
        fs::remove(kLog);
        fs::remove(kOldLog);
        MakeSparse(kLog, c.startSize);
        ASSERT_EQ(WriteLog(LOG_INFO, "first"), 0);
        ASSERT_EQ(WriteLog(LOG_INFO, "second"), 0);
        if (c.rollsAtFirstLine) {
            // The move keeps the file unchanged, so the old log has exactly the starting size and
            // the new log holds both lines.
            EXPECT_EQ(fs::file_size(kOldLog), static_cast<uintmax_t>(c.startSize));
            EXPECT_EQ(Read(kLog), line1 + line2);
        } else if (c.rollsAtSecondLine) {
            EXPECT_EQ(fs::file_size(kOldLog), c.startSize + line1.size());
            EXPECT_EQ(Tail(kOldLog, c.startSize), line1);
            EXPECT_EQ(Read(kLog), line2);
        } else {
            EXPECT_FALSE(fs::exists(kOldLog));
            EXPECT_EQ(Tail(kLog, c.startSize), line1 + line2);
        }
    }
}

TEST_F(LogTest, SecondRolloverReplacesTheFirst) {
    // The first rollover creates the old log; closing then makes the refilled file be reopened and
    // measured afresh.
    MakeSparse(kLog, kTenMiB + 1);
    ASSERT_EQ(WriteLog(LOG_INFO, "after first"), 0);
    ASSERT_TRUE(fs::exists(kOldLog));
    CloseLog();
    MakeSparse(kLog, kTenMiB + 2);  // the log fills up again
    ASSERT_EQ(WriteLog(LOG_INFO, "after second"), 0);
    // The old log now has the second file's size, so the first old log was replaced, not appended
    // to.
    EXPECT_EQ(fs::file_size(kOldLog), static_cast<uintmax_t>(kTenMiB + 2));
    EXPECT_EQ(Read(kLog), " 20100315#09:05:07    INFO: \tafter second\r\n");
}

TEST_F(LogTest, FailedMoveKeepsOldContent) {
    MakeSparse(kLog, kTenMiB + 1);
    // A non-empty directory with the old log's name makes the move fail.
    fs::create_directories(std::string(kOldLog) + "/busy");  // rename cannot replace it
    const std::string line = " 20100315#09:05:07    INFO: \tstill here\r\n";
    ASSERT_EQ(WriteLog(LOG_INFO, "still here"), 0);
    // When the move fails, the line is appended to the oversized log instead of being lost, and
    // WriteLog still returns 0.
    EXPECT_EQ(fs::file_size(kLog), kTenMiB + 1 + line.size());
    EXPECT_EQ(Tail(kLog, kTenMiB + 1), line);
    // Once the way is free the next line rolls over.
    fs::remove_all(kOldLog);
    ASSERT_EQ(WriteLog(LOG_INFO, "moved"), 0);
    EXPECT_EQ(Read(kLog), " 20100315#09:05:07    INFO: \tmoved\r\n");
    EXPECT_EQ(Tail(kOldLog, kTenMiB + 1), line);
}

TEST_F(LogTest, ReopenAfterCloseTakesTheSizeAfresh) {
    ASSERT_EQ(WriteLog(LOG_INFO, "one"), 0);
    CloseLog();
    // Grown while closed: the reopened log must see the new size.
    {
        // Appending outside the logger and then resizing changes the size behind its back; only a
        // size measured on reopening makes the next write roll over.
        std::ofstream grow(kLog, std::ios::binary | std::ios::app);
        grow << "x";
    }
    const uintmax_t before = fs::file_size(kLog);
    std::error_code ec;
    fs::resize_file(kLog, kTenMiB + 1, ec);
    ASSERT_FALSE(ec);
    ASSERT_EQ(WriteLog(LOG_INFO, "two"), 0);
    // Being larger than the size before the resize shows that the resized file, measured fresh,
    // was the one moved.
    EXPECT_GT(fs::file_size(kOldLog), before);
    EXPECT_EQ(Read(kLog), " 20100315#09:05:07    INFO: \ttwo\r\n");
}

TEST_F(LogTest, EightThreadsNeverInterleave) {
    // Close to the limit, so that a rollover happens in the middle of it.
    const off_t start = kTenMiB - 4096;
    MakeSparse(kLog, start);
    constexpr int kThreads = 8;
    constexpr int kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                WriteLog(LOG_INFO, "thread %d line %03d", t, i);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    CloseLog();
    ASSERT_TRUE(fs::exists(kOldLog));
    // The appended tail of the old log followed by the new log rebuilds the whole stream in write
    // order.
    const std::string text = Tail(kOldLog, start) + Read(kLog);
    std::vector<int> next(kThreads, 0);
    size_t at = 0;
    int lines = 0;
    while (at < text.size()) {
        // Every line must end in \r\n; a line broken by another thread's output fails here or at
        // the prefix check.
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(at, end - at);
        const std::string prefix = " 20100315#09:05:07    INFO: \tthread ";
        ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
        int thread = -1;
        int index = -1;
        char rest = 0;
        // Exactly two fields must match: a third field would mean extra characters joined on from
        // another thread.
        ASSERT_EQ(std::sscanf(line.c_str() + prefix.size(), "%d line %d%c", &thread, &index, &rest),
                  2)
            << line;
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
        // Each thread's lines must appear in increasing order with none missing, across the
        // rollover as well.
        ASSERT_EQ(index, next[thread]++);  // each thread's lines stay in order
        ++lines;
        at = end + 2;
    }
    // The total shows that no line was dropped or written twice.
    EXPECT_EQ(lines, kThreads * kLines);
}

}  // namespace
