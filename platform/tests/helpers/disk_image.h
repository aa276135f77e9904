// A small disk of a real file system for a test: an image file in the test's
// root, made by the file system's own tools, put on a loop device and
// mounted by its own driver in this test process's own mount namespace, so
// the mount goes with the process. Root only; each step says why it could
// not be taken (a tool, FUSE or a loop device missing), for the test to
// print as the reason it skips.
#pragma once

#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace disk_image {

// Why this process cannot mount disks of its own ("" when it can): it must
// be root, with a mount namespace of its own (made here, once) and every
// program of `tools` installed.
inline std::string WhyNoDisks(const std::vector<std::string>& tools) {
    if (geteuid() != 0) {
        return "mounting a disk needs root";
    }
    static const bool ownNamespace =
        unshare(CLONE_NEWNS) == 0 &&
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!ownNamespace) {
        return "no mount namespace of its own here";
    }
    for (const std::string& tool : tools) {
        if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) {
            return tool + " is not installed (scripts/setup installs it)";
        }
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        return "no FUSE device (/dev/fuse) here";
    }
    if (access("/dev/loop-control", R_OK | W_OK) != 0) {
        return "no loop devices (/dev/loop-control) here";
    }
    return {};
}

// Runs a shell command with its output dropped: whether it succeeded.
inline bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// An image file of `megabytes` MiB at `path`, formatted by `mkfs` (a
// command that takes the image's path last).
inline bool MakeImage(const std::filesystem::path& path, int megabytes, const std::string& mkfs) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool sized = fd >= 0 && ftruncate(fd, off_t{megabytes} << 20) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return sized && Run(mkfs + " '" + path.string() + "'");
}

// The image put on a free loop device that detaches itself once nothing
// holds it open: the device's descriptor (hold it until the disk is
// mounted; the driver then holds it) and `device` its path, or -1. Other
// tests may take devices at the same time, so a device taken meanwhile is
// passed over.
inline int AttachLoop(const std::filesystem::path& image, std::string& device) {
    const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int backing = open(image.c_str(), O_RDWR | O_CLOEXEC);
    int attached = -1;
    for (int attempt = 0; control >= 0 && backing >= 0 && attempt < 50 && attached < 0; ++attempt) {
        const int number = ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) {
            break;
        }
        device = "/dev/loop" + std::to_string(number);
        const int fd = open(device.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            break;
        }
        loop_config config{};
        config.fd = static_cast<uint32_t>(backing);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
            attached = fd;
        } else {
            close(fd);
            if (errno != EBUSY) {
                break;
            }
        }
    }
    const int failure = errno;
    if (control >= 0) {
        close(control);
    }
    if (backing >= 0) {
        close(backing);
    }
    errno = failure;
    return attached;
}

// A disk mounted at a folder for the life of this object.
class MountedDisk {
public:
    // Puts `image` on a loop device and runs `mountCommand` with the
    // device's path and `folder` after it. problem() says what failed.
    MountedDisk(const std::filesystem::path& image, const std::filesystem::path& folder,
                const std::string& mountCommand)
        : folder_(folder) {
        std::filesystem::create_directories(folder);
        std::string device;
        const int fd = AttachLoop(image, device);
        if (fd < 0) {
            loopMissing_ = true;
            problem_ =
                "no loop device could be had here (" + device + ": " + std::strerror(errno) + ")";
            return;
        }
        mounted_ = Run(mountCommand + " " + device + " '" + folder.string() + "'");
        if (!mounted_) {
            problem_ = "'" + mountCommand + "' failed on " + device;
        }
        close(fd);
    }
    ~MountedDisk() {
        if (!mounted_) {
            return;
        }
        // The driver may still be finishing a write a moment after the test.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (umount2(folder_.c_str(), 0) == 0 || errno != EBUSY) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        umount2(folder_.c_str(), MNT_DETACH);
    }
    MountedDisk(const MountedDisk&) = delete;
    MountedDisk& operator=(const MountedDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Why the disk is not mounted: a loop device missing, or the mount
    // command failing.
    const std::string& problem() const { return problem_; }
    bool lacksLoopDevice() const { return loopMissing_; }

    // Bytes free for a plain user's files.
    uint64_t Available() const {
        struct statvfs info {};
        return statvfs(folder_.c_str(), &info) == 0
                   ? static_cast<uint64_t>(info.f_bavail) * info.f_frsize
                   : 0;
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    bool loopMissing_ = false;
    std::string problem_;
};

}  // namespace disk_image
