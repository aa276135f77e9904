// What a write may land in: every kind of write against every kind of entry
// at its destination, links and trailing separators at the entry's name, and
// names as long as the file system takes. Each write runs in a child process
// so that one that blocks is seen as a failure, not a hung test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "helpers/file_writes.h"
#include "helpers/fork_helpers.h"
#include "platform/create_new_file.h"
#include "platform/file_handle.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

using file_writes::ErrorOf;
using file_writes::ThroughOpen;

// The errno a write ends with (0 for success).
using Write = std::function<int(const std::string& path)>;

struct Writer {
    const char* name;
    Write write;
};

const Writer kWriters[] = {
    {"plain write", [](const std::string& path) { return ThroughOpen(path, "wb"); }},
    {"append", [](const std::string& path) { return ThroughOpen(path, "ab"); }},
    {"exclusive create", [](const std::string& path) { return ThroughOpen(path, "wbx"); }},
    {"copy", [](const std::string& path) { return file_writes::ThroughCopy(path, false); }},
    {"copy, fail if exists",
     [](const std::string& path) { return file_writes::ThroughCopy(path, true); }},
    {"atomic save", file_writes::ThroughAtomicSave},
    {"file handle", file_writes::ThroughHandle},
};

// Runs `write` in a child process; its errno, or -1 when it was still
// running after the bound.
int WriteInChild(const Write& write, const std::string& path) {
    return InChildWithin([&] { return write(path) & 0xFF; }, std::chrono::seconds(30));
}

class WriteTargets : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(std::getenv("VXT_ROOT")) / "targets";
        fs::create_directories(folder_);
    }

    std::string Entry() const { return (folder_ / "entry").string(); }
    size_t EntriesInFolder() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }

    fs::path folder_;
};

TEST_F(WriteTargets, EachWriteLandsInAFileOrDeviceAndRefusesAnythingElseAtOnce) {
    constexpr int ok = 0;
    struct Row {
        const char* name;
        mode_t type;  // what must still be there afterwards
        // Makes the entry; a descriptor to keep open meanwhile, or -1.
        std::function<int(const std::string& path)> make;
        // One result per writer, in the order of kWriters.
        int expected[std::size(kWriters)];
    };
    const Row rows[] = {
        {"file",
         S_IFREG,
         [](const std::string& path) {
             EXPECT_TRUE(plat::fs::WriteNativeFileAtomic(path, "old", 0644));
             return -1;
         },
         {ok, ok, EEXIST, ok, EEXIST, ok, ok}},
        {"character device",
         S_IFCHR,
         [](const std::string& path) {
             EXPECT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);  // as /dev/null
             return -1;
         },
         {ok, ok, EEXIST, ok, EEXIST, ok, EACCES}},
        {"FIFO without a reader",
         S_IFIFO,
         [](const std::string& path) {
             EXPECT_EQ(mkfifo(path.c_str(), 0666), 0);
             return -1;
         },
         {ENOTSUP, ENOTSUP, EEXIST, ENOTSUP, EEXIST, ENOTSUP, ENOTSUP}},
        {"FIFO with a reader that never reads",
         S_IFIFO,
         [](const std::string& path) {
             EXPECT_EQ(mkfifo(path.c_str(), 0666), 0);
             return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         },
         {ENOTSUP, ENOTSUP, EEXIST, ENOTSUP, EEXIST, ENOTSUP, ENOTSUP}},
        {"socket",
         S_IFSOCK,
         [](const std::string& path) {
             const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             path.copy(address.sun_path, sizeof(address.sun_path) - 1);
             EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
             listen(fd, 1);
             return fd;
         },
         {ENOTSUP, ENOTSUP, EEXIST, ENOTSUP, EEXIST, ENOTSUP, ENOTSUP}},
        {"folder",
         S_IFDIR,
         [](const std::string& path) {
             fs::create_directory(path);
             return -1;
         },
         {EISDIR, EISDIR, EEXIST, EISDIR, EEXIST, EISDIR, EISDIR}},
    };
    const char* const fileContent[] = {"new", "oldnew", "old", "new", "old", "new", "new"};
    for (const Row& row : rows) {
        if (row.type == S_IFCHR && geteuid() != 0) {
            continue;  // only root makes a device
        }
        for (size_t w = 0; w < std::size(kWriters); ++w) {
            SCOPED_TRACE(std::string(row.name) + ", " + kWriters[w].name);
            fs::remove_all(Entry());
            const int held = row.make(Entry());
            EXPECT_EQ(WriteInChild(kWriters[w].write, Entry()), row.expected[w]);
            if (held >= 0) {
                close(held);
            }
            struct stat st {};
            ASSERT_EQ(lstat(Entry().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, row.type) << "the entry was replaced";
            if (row.type == S_IFREG) {
                EXPECT_EQ(plat::fs::ReadNativeFile(Entry()), fileContent[w]);
            }
            EXPECT_EQ(EntriesInFolder(), 1u) << "something was left beside it";
        }
    }
}

// The entry's own name: an exclusive create fails at any link (the caller's
// own, dangling), and a trailing separator names a folder, as the kernel's
// open reads both.
TEST_F(WriteTargets, ExclusiveCreatesAndTrailingSeparatorsAnswerAsTheKernelDoes) {
    const std::string kept = (folder_ / "kept.txt").string();
    const std::string dangling = (folder_ / "dangling.lnk").string();
    const std::string missing = (folder_ / "missing.txt").string();
    const std::string fresh = (folder_ / "new").string();
    struct Case {
        const char* name;
        std::function<int()> write;
        int expected;
    };
    const Case cases[] = {
        {"\"wx\" through a dangling link", [&] { return ThroughOpen(dangling, "wx"); }, EEXIST},
        {"copy, fail if exists, through a dangling link",
         [&] { return file_writes::ThroughCopy(dangling, true); }, EEXIST},
        {"new file through a dangling link",
         [&] {
             std::error_code error;
             return ErrorOf(plat::fs::CreateNewFile(plat::Utf8ToUtf16(dangling), &error), error);
         },
         EEXIST},
        {"\"w\" on a new name with a separator", [&] { return ThroughOpen(fresh + "/", "w"); },
         EISDIR},
        {"\"w\" on a new name with a backslash", [&] { return ThroughOpen(fresh + "\\", "w"); },
         EISDIR},
        {"\"w\" on a file with a separator", [&] { return ThroughOpen(kept + "/", "w"); }, ENOTDIR},
        {"atomic save on a file with a separator",
         [&] {
             std::error_code error;
             return ErrorOf(plat::fs::WriteFileAtomic(kept + "/", "new", &error), error);
         },
         ENOTDIR},
        {"copy onto a new name with a separator",
         [&] { return file_writes::ThroughCopy(fresh + "/", false); }, EISDIR},
        {"file handle on a new name with a separator",
         [&] {
             const plat::fs::FileHandle file = plat::fs::OpenFileHandle(
                 fresh + "/",
                 {plat::fs::FileAccess::ReadWrite, plat::fs::FileCreation::OpenAlways});
             return file == plat::fs::kInvalidFileHandle ? errno : 0;
         },
         EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(kept, "old", 0644));
        ASSERT_EQ(symlink("missing.txt", dangling.c_str()), 0);
        EXPECT_EQ(c.write(), c.expected);
        EXPECT_FALSE(fs::exists(missing));
        EXPECT_FALSE(fs::exists(fresh));
        EXPECT_TRUE(fs::is_symlink(dangling));
        EXPECT_EQ(plat::fs::ReadNativeFile(kept), "old");
    }
}

// Descriptor paths stand for the open file they name, whatever their
// link's text says: a write lands in it under the same rule, a replacement
// never replaces it, and no file is made after the text.
TEST_F(WriteTargets, DescriptorPathsReachTheOpenFileAndNothingElse) {
    constexpr int ok = 0;
    const Writer writers[] = {kWriters[0], kWriters[1], kWriters[3], kWriters[5]};
    ASSERT_STREQ(writers[3].name, "atomic save");
    struct Row {
        const char* name;
        // The descriptor the paths name, and one to keep open beside it (or -1).
        std::function<std::pair<int, int>()> open;
        int expected[std::size(writers)];         // plain write, append, copy, atomic save
        const char* content[std::size(writers)];  // of a file afterwards (nullptr: not read)
    };
    const std::string deleted = (folder_ / "del.txt").string();
    // Named for this process alone: the text of its links is "/memfd:NAME (deleted)".
    const std::string memoryName = "vxt-" + std::to_string(getpid());
    const Row rows[] = {
        {"deleted file",
         [&] {
             EXPECT_TRUE(plat::fs::WriteNativeFileAtomic(deleted, "old", 0644));
             const int fd = open(deleted.c_str(), O_RDWR | O_CLOEXEC);
             unlink(deleted.c_str());
             return std::pair(fd, -1);
         },
         {ok, ok, ENOTSUP, ENOTSUP},
         {"new", "oldnew", "old", "old"}},
        {"memory file",
         [&] {
             const int fd = memfd_create(memoryName.c_str(), MFD_CLOEXEC);
             EXPECT_EQ(write(fd, "old", 3), 3);
             return std::pair(fd, -1);
         },
         {ok, ok, ENOTSUP, ENOTSUP},
         {"new", "oldnew", "old", "old"}},
        {"pipe",
         [] {
             int ends[2];
             EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
             return std::pair(ends[1], ends[0]);
         },
         {ENOTSUP, ENOTSUP, ENOTSUP, ENOTSUP},
         {}},
        {"terminal",
         [] {
             const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
             if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
                 return std::pair(-1, master);
             }
             return std::pair(open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC), master);
         },
         {ok, ok, ok, ok},
         {}},
    };
    for (const Row& row : rows) {
        for (const char* spelling : {"/proc/self/fd/", "/dev/fd/", "/dev/stdout"}) {
            for (size_t w = 0; w < std::size(writers); ++w) {
                SCOPED_TRACE(std::string(row.name) + ", " + spelling + ", " + writers[w].name);
                const auto [fd, beside] = row.open();
                if (fd < 0) {
                    close(beside);
                    continue;  // no terminal to be had here
                }
                const bool toStdout = spelling[std::strlen(spelling) - 1] != '/';
                const std::string path = toStdout ? spelling : spelling + std::to_string(fd);
                const Write& write = writers[w].write;
                EXPECT_EQ(WriteInChild(
                              [&](const std::string& p) {
                                  return toStdout && dup2(fd, 1) != 1 ? errno : write(p);
                              },
                              path),
                          row.expected[w]);
                if (row.content[w] != nullptr) {
                    char text[16] = {};
                    EXPECT_GE(pread(fd, text, sizeof(text) - 1, 0), 0);
                    EXPECT_STREQ(text, row.content[w]);
                }
                close(fd);
                close(beside);
                // Nothing named after a link's text ("del.txt (deleted)",
                // "/memfd:NAME (deleted)"), and no temporary file.
                EXPECT_EQ(EntriesInFolder(), 0u);
                EXPECT_FALSE(fs::exists("/memfd:" + memoryName + " (deleted)"));
            }
        }
    }
}

// A device that is not there answers as the kernel does.
TEST_F(WriteTargets, AMissingDeviceAnswersNoSuchDevice) {
    const auto withoutTerminal = [](const std::string& path) {
        return setsid() < 0 ? errno : ThroughOpen(path, "w");
    };
    EXPECT_EQ(WriteInChild(withoutTerminal, "/dev/tty"), ENXIO);
}

TEST_F(WriteTargets, NamesAsLongAsTheFileSystemTakesAreSaved) {
    std::string chinese;
    for (int i = 0; i < 85; ++i) {
        chinese += "\xE4\xB8\xAD";  // 85 characters of three bytes
    }
    for (const std::string& name : {std::string(255, 'a'), chinese}) {
        SCOPED_TRACE(name.size());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const std::string path = (folder_ / name).string();
        std::error_code error;
        ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(path, "first", 0644, &error))
            << error.message();
        ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(path, "second", 0644, &error))
            << error.message();
        EXPECT_EQ(plat::fs::ReadNativeFile(path), "second");
        EXPECT_EQ(EntriesInFolder(), 1u);
    }
}

}  // namespace
