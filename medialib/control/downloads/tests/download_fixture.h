// A download branch over the fake tree window, with the stand-in engine
// registered and loaded, drive D: mapped to a folder of the test root, and
// the engine's call log at hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "fake_download_host.h"
#include "mls/settings/setting.h"
#include "platform/disk_free_space.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "vod_standin_library.h"

namespace mld_test {

// Drive `letter` answers `bytes` free for the caller.
inline void SetFreeSpace(char letter, int64_t bytes) {
    plat::DiskFreeSpace space;
    space.availableToCaller = space.totalFreeBytes = static_cast<uint64_t>(bytes);
    space.totalBytes = 2 * space.totalFreeBytes;
    plat::SetDiskFreeSpaceOverride(letter, space);
}

class DownloadBranchTest : public ::testing::Test {
protected:
    void SetUp() override {
        driveD_ = std::filesystem::path(std::getenv("VXT_ROOT")) / "d";
        std::filesystem::create_directories(driveD_ / "Down");
        setenv("VXT_DRIVE_D", driveD_.c_str(), 1);
        theSetting.Init();
        RegisterVodEngine(EngineFile());
        branch_ = std::make_unique<CDownloadBranch>(host_);
        host_.branch = branch_.get();
    }
    void TearDown() override {
        plat::ClearDiskFreeSpaceOverrides();
        if (branch_) {
            branch_->StopAllAndReleaseEngine();
            branch_->FreeDownloadNodes();
        }
    }
    virtual std::string EngineFile() { return "vodengine.dll"; }

    // The engine's calls since the last look, one per line.
    std::vector<std::string> TakeEngineLog() {
        if (branch_->Engine().api.m_hModule == nullptr) {
            return {};
        }
        VodStandin standin(branch_->Engine().api);
        std::vector<std::string> lines;
        std::istringstream in(standin.Log());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        standin.clearLog();
        return lines;
    }

    // Adds a download as the engine thread would post it and lets the
    // window run what it posts to itself.
    tagChannelDownload* Add(tagChannelDownload* download, intptr_t flags = 0) {
        branch_->OnDownloadAdded(download, flags);
        host_.Pump();
        return download;
    }

    void WriteFile(const std::string& relative, const std::string& bytes = "x") {
        const auto path = driveD_ / relative;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(plat::fs::WriteFileAtomic(path.string(), bytes));
    }
    static std::string FileBytes(const plat::WString& path) {
        const auto native = plat::ToNativePathW(path);
        return native ? plat::fs::ReadFile(*native).value_or("") : "";
    }
    bool FileThere(const std::string& relative) {
        return std::filesystem::exists(driveD_ / relative);
    }

    std::filesystem::path driveD_;
    FakeDownloadHost host_;
    std::unique_ptr<CDownloadBranch> branch_;
};

}  // namespace mld_test
