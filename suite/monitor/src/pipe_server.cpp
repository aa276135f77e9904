/*
 * Reads the hot-key modifier names into the owner, creates a duplex named pipe and runs one thread
 * that serves clients one after another, one message per connection. OnMessage compares the whole
 * text with a command table, then looks for the feedback marker, and otherwise keeps the text as
 * the pending stop list. Each outcome sets one of the owner's atomic flags or posts a message to
 * the main window, which does the window work. The pending list has its own lock because
 * GetPendingList is called from outside the server thread. Stop closes the pipe before it joins
 * the thread.
 */
#include "pipe_server.h"

#include <string>
#include <utility>

#include "monitor_feedback.h"
#include "mornitor_defs.h"
#include "mornitor_win.h"
#include "platform/debug_output.h"
#include "platform/ui/message.h"

namespace {

// The pipe may have up to 10 instances, with 256-byte buffers each way and a 1000 ms default
// timeout; Serve still uses one pipe object and serves one client at a time.
constexpr uint32_t kPipeInstances = 10;
constexpr uint32_t kPipeBufferSize = 256;
constexpr uint32_t kPipeDefaultTimeoutMs = 1000;

// The commands and what each sets; every one clears the pending stop list.
enum class Command {
    Quit,
    Normal,
    ExitAfterHost,
    CareFocus,
    NoCareFocus,
    NeedRestart,
    SystemReset,
};

struct CommandText {
    const char* text;
    Command command;
};

// Matching is by equality with the whole text, in table order, so a text that only contains a
// command goes on to the feedback and stop-list checks.
constexpr CommandText kCommands[] = {
    {"msgQuit", Command::Quit},
    {"msgNormal", Command::Normal},
    {"msgExitAfterVXTV", Command::ExitAfterHost},
    {"msgVXTVCareFocus", Command::CareFocus},
    {"msgVXTVNoCareFocus", Command::NoCareFocus},
    {"msgVXTVNeedRestart", Command::NeedRestart},
    {"msgVXTVSystemReset", Command::SystemReset},
};

}  // namespace

MornitorPipeServerWin::MornitorPipeServerWin(MornitorWin& owner) : m_owner(owner) {}

MornitorPipeServerWin::~MornitorPipeServerWin() {
    Stop();
}

bool MornitorPipeServerWin::StartPipe(const CTextString& appFolder) {
    // The settings path is the folder, a "/" and the file name; the modifier names must be stored
    // before any thread reads them.
    const HotKeyModifiers hotKey = ReadHotKeySetting(appFolder + "/" + kSettingsFileName);
    m_owner.m_hotKeyModifier1 = hotKey.first;
    m_owner.m_hotKeyModifier2 = hotKey.second;

    plat::PipeServerOptions options;
    options.access = plat::PipeAccess::Duplex;
    options.maxInstances = kPipeInstances;
    options.outBufferSize = kPipeBufferSize;
    options.inBufferSize = kPipeBufferSize;
    options.defaultTimeoutMs = kPipeDefaultTimeoutMs;
    m_pipe = plat::NamedPipeServer::Create(kMornitorPipeName, options);
    // On failure no thread is started and the owner's hot-key names keep the values just read.
    if (!m_pipe) {
        plat::OutputDebugString("###Create MornitorPipe failed.### \n");
        plat::OutputDebugString("###Initialise Pipe unsuccessfully!###");
        return false;
    }
    plat::OutputDebugString("###Create MornitorPipe successfully.###\n");
    Start();
    return true;
}

void MornitorPipeServerWin::Start() {
    size_t available = 0;
    // The thread starts only when there is a pipe, no thread exists yet and Peek reports
    // NotConnected, so a second call does nothing.
    if (m_pipe && !m_thread.joinable() &&
        m_pipe->Peek(&available) == plat::PipeStatus::NotConnected) {
        m_thread = std::thread(&MornitorPipeServerWin::Serve, this);
    }
}

void MornitorPipeServerWin::Serve() {
    if (!m_pipe) {
        return;
    }
    // If the first client never connects, the pipe is closed and the thread ends without retrying.
    if (m_pipe->WaitForClient() != plat::PipeStatus::Ok) {
        m_pipe->Close();
        plat::OutputDebugString(" Failed to build connection to the Client.\n ");
        return;
    }
    for (;;) {
        size_t bytesRead = 0;
        // At most kMessageSize bytes are read, so the terminator at index bytesRead, which is at
        // most 1024, lands in the buffer's one extra byte.
        if (m_pipe->Read(m_buffer, kMessageSize, &bytesRead) == plat::PipeStatus::Ok) {
            // A client that closed without a byte sent the empty message.
            m_bytesRead = bytesRead;
            m_buffer[m_bytesRead] = '\0';
            OnMessage(CTextString(m_buffer));  // cut at its first zero byte
        } else {
            // A failed read is only logged; the connection is still dropped and the next client
            // awaited.
            plat::OutputDebugString("Read data from the pipe unsuccessfully.\n");
        }
        // The loop ends only when the disconnect succeeds and the next wait fails; if the
        // disconnect itself fails, the loop reads again without waiting for a client.
        if (m_pipe->Disconnect() == plat::PipeStatus::Ok &&
            m_pipe->WaitForClient() != plat::PipeStatus::Ok) {
            break;
        }
    }
}

// Also run by the destructor.
void MornitorPipeServerWin::Stop() {
    if (m_pipe) {
        m_pipe->Close();
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void MornitorPipeServerWin::OnMessage(const CTextString& text) {
    plat::OutputDebugString("Read data from the pipe m_data:" + text + "\n");
    for (const CommandText& entry : kCommands) {
        if (text != entry.text) {
            continue;
        }
        // The pending stop list is emptied before the command acts.
        SetPendingList(CTextString());
        switch (entry.command) {
            case Command::Quit:
                m_owner.m_hostQuit = true;
                break;
            case Command::Normal:
                // Posted rather than handled here, because only the main thread changes the hot
                // key.
                plat::ui::PostMessage(m_owner.m_mainWnd, WM_MORNITOR_NORMAL, 0, 0);
                break;
            case Command::ExitAfterHost:
                m_owner.m_exitAfterHost = true;
                break;
            case Command::CareFocus:
                m_owner.m_careFocus = true;
                break;
            case Command::NoCareFocus:
                m_owner.m_careFocus = false;
                break;
            case Command::NeedRestart:
                m_owner.m_needRestart = true;
                break;
            case Command::SystemReset:
                m_owner.m_systemReset = true;
                break;
        }
        // The first match ends the handling; the feedback and stop-list checks are skipped.
        return;
    }
    // The marker may appear anywhere in the text, not only at its start.
    if (text.find("feedbacklog&") != std::string::npos) {
        ApplyFeedbackMessage(text);
        return;
    }
    // Anything else is a stop list for the hot key ("a.exe;b.exe").
    SetPendingList(text);
    // An empty text still replaces the list and posts the message, but it leaves m_stopListSet as
    // it was; nothing here ever clears that flag.
    if (!text.empty()) {
        m_owner.m_stopListSet = true;
    }
    plat::ui::PostMessage(m_owner.m_mainWnd, WM_MORNITOR_STOPLIST, 0, 0);
}

CTextString MornitorPipeServerWin::GetPendingList() const {
    std::lock_guard<std::mutex> lock(m_pendingLock);
    return m_pendingList;
}

void MornitorPipeServerWin::SetPendingList(const CTextString& list) {
    std::lock_guard<std::mutex> lock(m_pendingLock);
    m_pendingList = list;
}
