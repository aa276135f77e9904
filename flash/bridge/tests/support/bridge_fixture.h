// Fixture of the tests that run the built Swfbridge.dll against the stand-in
// player: a working path in the test's root holding a copy of the stand-in
// and an empty "xulrunner-win32/bin", clients that are closed at the end,
// and the stand-in's log and reply script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "recording_callback.h"
#include "swfbridge/swfbridge.h"

class BridgeFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A client (closed by TearDown) with its working path set to the player folder.
    FlashClient* NewClient(int destPitch = 2560);

    // Opens `client` with `parameters`, then the stand-in's log, its reply
    // script (when `replies` is not empty) and `extra` options, all as host
    // parameters. Each client gets its own log, numbered from 0.
    bool Open(FlashClient* client, std::vector<std::pair<std::string, std::string>> parameters,
              const std::vector<std::string>& replies = {},
              std::vector<std::pair<std::string, std::string>> extra = {});

    // The stand-in's log of the client opened `index`-th.
    std::vector<std::string> Log(int index = 0) const;
    // Waits at most `timeoutMs` until that log has a line equal to `line`.
    bool WaitForLogLine(const std::string& line, int index = 0, int timeoutMs = 10000) const;
    // The commands the stand-in received, in order.
    std::vector<std::string> Commands(int index = 0) const;

    // Callback objects outlive every client (TearDown closes them first).
    RecordingCallback callback_;
    RecordingCallback secondCallback_;

    std::filesystem::path root_;
    std::filesystem::path playerFolder_;
    std::vector<FlashClient*> clients_;

private:
    int opened_ = 0;
};
