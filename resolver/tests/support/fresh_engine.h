// The engine linked into a test keeps library-wide state (result code, error
// text, time-out, product version, settings), as the loaded library does for
// the host. Suites that call the engine directly derive from FreshEngine, so
// each test starts from the state of a freshly loaded library.
#pragma once

#include <gtest/gtest.h>

#include "resolver_state.h"
#include "settings.h"

namespace linkprobe_test {

class FreshEngine : public ::testing::Test {
protected:
    void SetUp() override {
        linkprobe::State() = linkprobe::ResolverState{};
        linkprobe::LoadSettingsFile("");
    }
};

}  // namespace linkprobe_test
