// Fixtures shared by the updater tests: a working folder per test process,
// the updater's event queue, the log, a configuration pointing at a stand-in
// server, and helpers for files and the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "common/event_queue.h"
#include "update_server/update_server.h"

namespace updater_test {

// The test's own root (VXT_ROOT, native path).
std::string TestRoot();
// Creates the updater's queue under a name unique to this process.
void CreateEventQueue();
// Every event sent so far, in order (drains the queue without blocking on it).
std::vector<QueueMsg> DrainEvents();
// The events of one code, in order.
std::vector<QueueMsg> EventsOf(const std::vector<QueueMsg>& events, int32_t code);
// Messages of the log "./AutoUpdateLog.log" (the text after each line's
// header), in order.
std::vector<std::string> LogMessages();
bool LogHas(const std::string& message);

// Writes updatecfg.xml into `folder` and reads it through CUpdateConfig.
struct ConfigValues {
    std::string server;
    std::string userdata;
    std::string mainVersion = "1.0.0";
    std::string appName = "VextoraTV.exe";
};
std::string WriteConfig(const std::string& folder, const ConfigValues& values);

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// Calls `done` until it is true, sleeping `slice` of real time between
// calls and, on a virtual clock, moving it on by `advanceMs` each time.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               uint32_t advanceMs = 0);

// Sends reports to `server` at level 2, as "-feedbackLevel 2" does.
void ReportTo(const standin::UpdateServer& server);
// POSTs the server received whose target holds `parameters`.
size_t ReportsWith(const standin::UpdateServer& server, const std::string& parameters);

// The base of the updater tests: a working folder under the test root (the
// log goes there) and a fresh event queue.
class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override;
};

}  // namespace updater_test
