// A temporary installation for one end-to-end case: an application folder
// copied from the installed tree, its configuration and descriptors, the
// stand-in update server, and runs of the installed Skylift.exe in it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "update_server/update_server.h"
#include "updater_watch.h"

namespace e2e {

namespace fs = std::filesystem;

// Name the host program has in the tests' configurations (not the real
// host's name, so no other test's processes are ended by mistake).
inline constexpr const char* kHostName = "VxtHostE2E.exe";

struct Config {
    std::string appName = kHostName;
    std::string mainVersion = "1.0.0";
    std::string server;  // empty: the stand-in server's address
    std::string language = "Chinese (Simple)";
    int logLevel = 0;
};

struct RunResult {
    bool exited = false;  // false: still running at the time-out (then killed)
    int exitCode = -1;    // exit status, 128 + signal when a signal ended it
};

// One dialog the updater showed: the texts its window drew (title first,
// then the message), recorded each time they changed while it was visible.
struct ShownDialog {
    std::string title;
    std::string message;
};

// Watches every running updater of one application folder through the
// automation interface and records the dialogs they show.
class DialogRecorder {
public:
    explicit DialogRecorder(fs::path updater);
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    std::vector<ShownDialog> Dialogs() const;
    void Clear();
    // Whether waiting dialogs get answered (on at start).
    void SetAnswering(bool answering) { answering_ = answering; }

private:
    void Watch();

    fs::path updater_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> answering_{true};
    mutable std::mutex mutex_;
    std::vector<ShownDialog> dialogs_;
    std::thread thread_;
};

class Scenario : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies the installed application folder to <root>/<name> and puts the
    // host stand-in into it.
    void MakeApp(const std::string& name = "app");
    void WriteConfig(const Config& config);
    void WriteAppFile(const std::string& relative, const std::string& content);
    // Files served by the stand-in server (path relative to its folder).
    void WriteServerFile(const std::string& relative, const std::string& content);
    // version-<type>.xml: the reply to "version.php?...&type=<type>".
    void ServeVersion(const std::string& type, const std::string& version, const std::string& flag);
    void StartServer();

    // Runs the installed updater in the application folder and waits for it.
    RunResult RunUpdater(const std::vector<std::string>& arguments,
                         std::chrono::seconds timeout = std::chrono::seconds(90));
    // Starts it without waiting; returns the process id.
    int StartUpdater(const std::vector<std::string>& arguments);
    // Any program, with the application folder as working folder.
    int StartProgram(const fs::path& program, const std::vector<std::string>& arguments);
    RunResult RunProgram(const fs::path& program, const std::vector<std::string>& arguments,
                         std::chrono::seconds timeout = std::chrono::seconds(60));
    RunResult WaitFor(int pid, std::chrono::seconds timeout);
    // Waits until no process runs the application folder's Skylift.exe.
    bool WaitForNoUpdater(std::chrono::seconds timeout);
    // Waits until the marker program ran as `relative` at least `count` times.
    bool WaitForMarker(const std::string& relative, size_t count, std::chrono::seconds timeout);

    std::string Log() const;
    std::string AppFileText(const std::string& relative) const;
    bool AppFileExists(const std::string& relative) const;
    std::string MainVersion() const;
    // How often the marker program ran as `relative`, waiting (up to 10 s)
    // for `expected` runs first: programs are started without waiting.
    size_t RunCount(const std::string& relative, size_t expected);
    // Lines the marker program wrote when it ran as `relative`.
    std::vector<std::string> MarkerLines(const std::string& relative) const;
    std::vector<ShownDialog> Dialogs() const;
    std::vector<std::string> DialogMessages() const;
    void ClearDialogs();
    // Requests the server got whose decoded path is `path`.
    std::vector<standin::RequestRecord> Requests(const std::string& path) const;

    fs::path root_;
    fs::path app_;
    fs::path serverRoot_;
    fs::path snapshots_;
    std::unique_ptr<standin::UpdateServer> server_;
    std::unique_ptr<DialogRecorder> recorder_;
    Config config_;
};

// Settings ("NAME=value") that make the headless display answer every
// dialog with its default button and record what it showed into `folder`.
std::vector<std::string> UnattendedEnvironment(const std::string& folder);

// The text of the language file for a number (what a dialog shows).
std::string Text(int id);

}  // namespace e2e
