// A process's window directory, message-loop sockets and bus stay, for the
// life of the process, in the runtime folder it first used, as they do in a
// user's session. Each test has a fresh root of its own, so a test binary
// keeps one runtime folder for all its tests, and the processes it starts
// join that session (they inherit VXT_RUNTIME_DIR). A folder the caller
// gives is used as it is. The test main installs it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace vxt_test {

class SessionRuntimeFolder : public ::testing::Environment {
public:
    ~SessionRuntimeFolder() override {
        // A death test's forked child ends through here too: only the
        // process that made the folder removes it.
        if (!made_.empty() && getpid() == maker_) {
            std::error_code ec;
            std::filesystem::remove_all(made_, ec);
        }
    }
    void SetUp() override {
        if (!made_.empty() || std::getenv("VXT_RUNTIME_DIR") != nullptr) {
            return;  // set once for every repetition, or given by the caller
        }
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vxt-session-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        made_ = pattern;
        maker_ = getpid();
        setenv("VXT_RUNTIME_DIR", made_.c_str(), 1);
    }

private:
    std::string made_;
    pid_t maker_ = 0;
};

}  // namespace vxt_test
