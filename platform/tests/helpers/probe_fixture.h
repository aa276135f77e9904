// Fixture of the tests that start the probe program (built beside the test
// programs) under chosen names, in a folder of the test's temporary root.
// Every probe a test started is ended when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"

class ProbeFixture : public ::testing::Test {
protected:
    explicit ProbeFixture(std::string folder) : folder_(std::move(folder)) {}

    void SetUp() override {
        root_ = std::filesystem::path(std::getenv("VXT_ROOT")) / folder_;
        std::filesystem::create_directories(root_);
        setenv("VXT_PROBE_SLEEP_MS", "20000", 1);
    }
    void TearDown() override {
        for (plat::ProcessId pid : started_) {
            plat::TerminateProcess(pid);
        }
    }

    static std::filesystem::path ProbeProgram() {
        return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vxt_process_probe";
    }

    // Copies the probe to `folder`/`name` (created) and returns the path.
    static std::filesystem::path InstallProbe(const std::filesystem::path& folder,
                                              const std::string& name) {
        std::filesystem::create_directories(folder);
        const std::filesystem::path target = folder / name;
        std::filesystem::copy_file(ProbeProgram(), target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    plat::ProcessId Start(const std::filesystem::path& program,
                          const std::string& parameters = {}) {
        plat::StartOptions options;
        options.program = program.string();
        options.parameters = parameters;
        const plat::StartResult result = plat::StartProcess(options);
        EXPECT_TRUE(result) << "errno " << result.error;
        started_.push_back(result.pid);
        return result.pid;
    }

public:
    static std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

protected:
    std::filesystem::path root_;
    std::vector<plat::ProcessId> started_;

private:
    std::string folder_;
};
