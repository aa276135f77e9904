#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "helpers/stand_in_main_window.h"
#include "mornitor_defs.h"
#include "mornitor_win.h"
#include "platform/debug_output.h"
#include "platform/named_pipe.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace ui = plat::ui;

namespace {

// The monitor's state as a test sees it after one message.
struct State {
    // The defaults are the monitor's state at start: the host counts as quit, and every other flag
    // is off.
    bool hostQuit = true;
    bool exitAfterHost = false;
    bool careFocus = false;
    bool needRestart = false;
    bool systemReset = false;
    bool stopListSet = false;
    std::string pending;
    std::vector<ui::MessageId> posted;

    // The defaulted comparison includes the order of the posted messages, and PrintTo shows both
    // sides when a row fails.
    bool operator==(const State&) const = default;
};

void PrintTo(const State& s, std::ostream* os) {
    *os << "quit=" << s.hostQuit << " exitAfter=" << s.exitAfterHost << " care=" << s.careFocus
        << " restart=" << s.needRestart << " reset=" << s.systemReset
        << " listSet=" << s.stopListSet << " pending=\"" << s.pending << "\" posted=";
    for (ui::MessageId m : s.posted) {
        *os << std::hex << "0x" << m << std::dec << " ";
    }
}

class PipeCommands : public ::testing::Test {
protected:
    void SetUp() override {
        monitor_.m_mainWnd = MakeStandInMainWindow("PipeCommandsMain");
        ASSERT_TRUE(monitor_.m_mainWnd.load());
        // The server thread writes through this sink, so every append and read goes under
        // debugLock_.
        plat::SetDebugOutputSink([this](std::string_view text) {
            std::lock_guard<std::mutex> lock(debugLock_);
            debug_ += text;
        });
    }
    void TearDown() override { plat::SetDebugOutputSink({}); }

    // Sets the state the row starts from, hands the message over and reads
    // what it changed.
    State Handle(const State& before, const std::string& message) {
        monitor_.m_hostQuit = before.hostQuit;
        monitor_.m_exitAfterHost = before.exitAfterHost;
        monitor_.m_careFocus = before.careFocus;
        monitor_.m_needRestart = before.needRestart;
        monitor_.m_systemReset = before.systemReset;
        monitor_.m_stopListSet = before.stopListSet;
        // Makes "a.exe" the pending list and drains the STOPLIST post it causes. This lets each
        // row show whether its own message keeps, replaces or clears that list.
        monitor_.m_pipeServer.OnMessage("a.exe");  // some list waits
        Drain();
        // The "a.exe" message set the stop-list flag, so it goes back to the row's starting value.
        monitor_.m_stopListSet = before.stopListSet;

        monitor_.m_pipeServer.OnMessage(CTextString(message));
        State after;
        after.hostQuit = monitor_.m_hostQuit;
        after.exitAfterHost = monitor_.m_exitAfterHost;
        after.careFocus = monitor_.m_careFocus;
        after.needRestart = monitor_.m_needRestart;
        after.systemReset = monitor_.m_systemReset;
        after.stopListSet = monitor_.m_stopListSet;
        // Read before Drain, which only empties the window's queue.
        after.pending = monitor_.m_pipeServer.GetPendingList();
        after.posted = Drain();
        return after;
    }

    std::vector<ui::MessageId> Drain() {
        std::vector<ui::MessageId> posted;
        ui::Msg msg;
        // PeekMessage removes each message, so the ids come back in posted order and the queue is
        // empty for the next row.
        while (ui::PeekMessage(&msg, monitor_.m_mainWnd)) {
            posted.push_back(msg.message);
        }
        return posted;
    }

    // The debugger output so far (the server thread writes it).
    bool DebugHas(const std::string& text) {
        std::lock_guard<std::mutex> lock(debugLock_);
        return debug_.find(text) != std::string::npos;
    }

    MornitorWin monitor_;
    std::mutex debugLock_;
    std::string debug_;
};

// Command rows end with an empty pending list, while the feedback rows keep "a.exe". A command
// changes only its own flag, and only msgNormal posts a message.
TEST_F(PipeCommands, EachMessageChangesItsStateOnly) {
    const State start;  // as at the monitor's start, a list waiting
    State busy = start;
    busy.hostQuit = false;
    busy.careFocus = true;
    busy.stopListSet = true;

    // Returns a changed copy, so each expected state is its starting state plus one change.
    auto with = [](State s, auto change) {
        change(s);
        return s;
    };
    const struct {
        std::string message;
        State before;
        State after;
    } rows[] = {
        {"msgQuit", busy, with(busy, [](State& s) { s.hostQuit = true; })},
        {"msgNormal", start, with(start, [](State& s) { s.posted = {WM_MORNITOR_NORMAL}; })},
        {"msgExitAfterVXTV", start, with(start, [](State& s) { s.exitAfterHost = true; })},
        {"msgVXTVCareFocus", start, with(start, [](State& s) { s.careFocus = true; })},
        {"msgVXTVNoCareFocus", busy, with(busy, [](State& s) { s.careFocus = false; })},
        {"msgVXTVNeedRestart", start, with(start, [](State& s) { s.needRestart = true; })},
        {"msgVXTVSystemReset", start, with(start, [](State& s) { s.systemReset = true; })},
        // Not a command: compared exactly, so a stop list.
        {"msgquit", start,
         with(start,
              [](State& s) {
                  s.stopListSet = true;
                  s.pending = "msgquit";
                  s.posted = {WM_MORNITOR_STOPLIST};
              })},
        {"msgQuit ", start,
         with(start,
              [](State& s) {
                  s.stopListSet = true;
                  s.pending = "msgQuit ";
                  s.posted = {WM_MORNITOR_STOPLIST};
              })},
        {"b.exe;c.exe", start,
         with(start,
              [](State& s) {
                  s.stopListSet = true;
                  s.pending = "b.exe;c.exe";
                  s.posted = {WM_MORNITOR_STOPLIST};
              })},
        // Empty: an empty list; the flag stays as it was, the message goes.
        {"", busy, with(busy, [](State& s) { s.posted = {WM_MORNITOR_STOPLIST}; })},
        {"", start, with(start, [](State& s) { s.posted = {WM_MORNITOR_STOPLIST}; })},
        // Feedback settings leave the list and the flags alone.
        {"feedbacklog&user-42-1.0-2", start, with(start, [](State& s) { s.pending = "a.exe"; })},
        {"xfeedbacklog&", busy, with(busy, [](State& s) { s.pending = "a.exe"; })},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("message \"" + row.message + "\"");
        EXPECT_EQ(Handle(row.before, row.message), row.after);
    }
    EXPECT_TRUE(DebugHas("Read data from the pipe m_data:msgVXTVSystemReset\n"));
}

TEST_F(PipeCommands, TheServerReadsOneMessagePerConnection) {
    ASSERT_TRUE(monitor_.m_pipeServer.StartPipe(std::getenv("VXT_ROOT")));
    EXPECT_TRUE(DebugHas("###Create MornitorPipe successfully.###\n"));
    auto send = [](const std::string& text) {
        auto client = plat::NamedPipeClient::Connect(kMornitorPipeName, 1000);
        ASSERT_TRUE(client);
        ASSERT_EQ(client->Write(text.data(), text.size()), plat::PipeStatus::Ok);
    };
    send("msgVXTVCareFocus");
    // Only the first 1024 bytes are read, so the list received is all 'a' and "b.exe" never
    // arrives.
    send(std::string(1024, 'a') + "b.exe");  // cut to its first 1024 bytes
    send("msgVXTVNeedRestart");
    plat::NamedPipeClient::Connect(kMornitorPipeName, 1000).reset();  // nothing sent
    // Waits up to 5 s (500 × 10 ms) for the line of the empty message, the last one sent. The
    // three messages before it have been handled by then.
    for (int i = 0; i < 500 && !DebugHas("m_data:\n"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(monitor_.m_careFocus);
    EXPECT_TRUE(monitor_.m_needRestart);
    EXPECT_EQ(monitor_.m_pipeServer.GetPendingList(), "");  // the empty message last
    EXPECT_TRUE(DebugHas("m_data:" + std::string(1024, 'a') + "\n"));

    // A second server of the name is refused, and the monitor would end.
    MornitorWin second;
    // The pipe name is already held by monitor_, so this second StartPipe fails and logs both
    // lines.
    EXPECT_FALSE(second.m_pipeServer.StartPipe(std::getenv("VXT_ROOT")));
    EXPECT_TRUE(
        DebugHas("###Create MornitorPipe failed.### \n###Initialise Pipe unsuccessfully!###"));
    monitor_.m_pipeServer.Stop();
}

}  // namespace
