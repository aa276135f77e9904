/*
 * Backs the shared fixtures. UpdaterTest::SetUp moves the process into <root>/work, reopens the
 * log there, resets paths and report settings and creates a queue named after the process; the
 * helpers then read that queue and log back. DrainEvents relies on the queue keeping send order,
 * so a sentinel marks where the current events end. WriteConfig both writes updatecfg.xml and
 * loads it through the CUpdateConfig singleton, so its values apply at once. WaitUntil polls in
 * real time and can push the virtual clock forward.
 */
#include "test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app_path_reset.h"
#include "common/feedback.h"
#include "common/log.h"
#include "feedback_settings.h"
#include "platform/clock.h"
#include "updater/update_config.h"

namespace updater_test {

namespace stdfs = std::filesystem;

namespace {
// Used only as DrainEvents' end marker; a real event with this code would stop the drain early.
constexpr int32_t kSentinelEvent = 9999;
}

std::string TestRoot() {
    // Without VXT_ROOT, every test process shares the system temp folder.
    const char* root = std::getenv("VXT_ROOT");
    return root != nullptr ? root : stdfs::temp_directory_path().string();
}

void CreateEventQueue() {
    CEventQueue& queue = CEventQueue::GetInstance();
    // The process id in the name keeps parallel test processes from sharing one queue.
    queue.SetName(CTextString("updater_test_" + std::to_string(getpid())));
    ASSERT_EQ(queue.Create(), 0);
}

std::vector<QueueMsg> DrainEvents() {
    // The sentinel goes in behind everything sent so far, so receiving up to
    // it never blocks.
    QueueMsg sentinel;
    sentinel.event = kSentinelEvent;
    std::vector<QueueMsg> events;
    // If the sentinel cannot be queued, Receive would have nothing to stop at, so the test fails
    // and an empty list is returned instead.
    if (CEventQueue::GetInstance().TrySend(sentinel, 0) != 0) {
        ADD_FAILURE() << "the event queue is missing or full";
        return events;
    }
    QueueMsg message;
    // Stops at the sentinel or at the first failed Receive; the sentinel itself is taken off the
    // queue but not returned.
    while (CEventQueue::GetInstance().Receive(&message) == 0 && message.event != kSentinelEvent) {
        events.push_back(message);
    }
    return events;
}

std::vector<QueueMsg> EventsOf(const std::vector<QueueMsg>& events, int32_t code) {
    std::vector<QueueMsg> found;
    for (const QueueMsg& message : events) {
        if (message.event == code) {
            found.push_back(message);
        }
    }
    return found;
}

std::vector<std::string> LogMessages() {
    std::vector<std::string> messages;
    std::ifstream in("AutoUpdateLog.log", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Drops the CR of a CRLF line end so messages compare equal to plain strings.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A log line is a header, a tab, then the message: "hdr\tabc" gives "abc"; a line without
        // a tab before any message is dropped.
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) {
            messages.push_back(line.substr(tab + 1));
        } else if (!messages.empty()) {
            messages.back() += "\n" + line;  // a message that held a line feed
        }
    }
    return messages;
}

bool LogHas(const std::string& message) {
    for (const std::string& line : LogMessages()) {
        if (line == message) {
            return true;
        }
    }
    return false;
}

std::string WriteConfig(const std::string& folder, const ConfigValues& values) {
    stdfs::create_directories(folder);
    const std::string path = folder + "/updatecfg.xml";
    WriteFile(path,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<updatecfg>\n"
              "  <programname>Vextora</programname>\n"
              "  <appname>" +
                  values.appName +
                  "</appname>\n"
                  "  <mainversion>" +
                  values.mainVersion +
                  "</mainversion>\n"
                  "  <server>" +
                  values.server +
                  "</server>\n"
                  "  <loglevel>0</loglevel>\n"
                  "  <language>Chinese (Simple)</language>\n"
                  "  <autoupdate>1</autoupdate>\n"
                  "  <userdata>" +
                  values.userdata +
                  "</userdata>\n"
                  "</updatecfg>\n");
    // A failing Init is recorded as a test failure, but the path is still returned.
    EXPECT_EQ(CUpdateConfig::GetInstance().Init(CTextString(path)), 0);
    return path;
}

void WriteFile(const std::string& path, const std::string& content) {
    stdfs::create_directories(stdfs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return stdfs::exists(path, ec);
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               uint32_t advanceMs) {
    // The deadline is on steady_clock, so advancing the virtual clock never shortens it; with
    // advanceMs 10 each 5 ms poll moves virtual time 10 ms.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (advanceMs != 0) {
            plat::AdvanceClock(advanceMs);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ReportTo(const standin::UpdateServer& server) {
    Corvy::SetFeedbackLevel("2");
    Corvy::SetFeedbackServer(CTextString(server.BaseUrl() + "feedback/"));
}

size_t ReportsWith(const standin::UpdateServer& server, const std::string& parameters) {
    size_t count = 0;
    for (const standin::RequestRecord& request : server.Requests()) {
        // Counts every matching POST, so a report sent twice counts 2.
        if (request.method == "POST" && request.target.find(parameters) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

void UpdaterTest::SetUp() {
    const std::string work = TestRoot() + "/work";
    stdfs::create_directories(work);
    // After this chdir, relative paths such as AutoUpdateLog.log, which LogMessages reads, resolve
    // under work.
    ASSERT_EQ(chdir(work.c_str()), 0);
    CloseLog();               // the log opens again in this test's working folder
    ResetAppPath();           // the cache and configured folders lie under this test's root
    ResetFeedbackSettings();  // reports go to this test's server, if any
    // Lets debug-level messages reach the log so LogHas can find them.
    g_logThreshold = LOG_DEBUG;
    CreateEventQueue();
}

}  // namespace updater_test
