#include "flash_client.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <limits>

#include "flash_names.h"
#include "platform/clock.h"
#include "platform/library.h"
#include "platform/pipe.h"
#include "platform/windows_error.h"
#include "reply_parser.h"

using swfbridge::FrameHeader;
using swfbridge::StoreField;

namespace {

constexpr uint32_t kLockTimeoutMs = 1000;
constexpr uint32_t kPlayerExitWaitMs = 2000;
constexpr uint32_t kReaderExitWaitMs = 1000;
constexpr int32_t kDefaultWidth = 640;
constexpr int32_t kDefaultHeight = 480;
// Seconds between two PING keep-alives (more than this many).
constexpr uint64_t kPingPeriodSeconds = 2;

// The time of the last PING, shared by every client of the process: in each
// period only the client whose update comes first sends one. Whole seconds
// of the platform clock, plus one; 0 until the first update.
std::atomic<uint64_t> g_lastPing{0};

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

template <typename... Values>
std::string Format(const char* format, Values... values) {
    char text[64];
    std::snprintf(text, sizeof(text), format, values...);
    return text;
}

int WindowsError(int error) {
    return static_cast<int>(plat::WindowsErrorFromErrno(error));
}

}  // namespace

FlashClient::FlashClient(int destPitch) : ipcName_(swfbridge::NextIpcName()) {
    frameEvent_.Create(ipcName_);
    destPitch_ = destPitch;
}

FlashClient::~FlashClient() {
    Stop();
    for (const std::shared_ptr<swfbridge::ReplyReader>& reader : retired_) {
        reader->Stop(plat::kInfinite);
    }
    frameEvent_.Close();
}

void FlashClient::SetWorkingPath(std::string_view folder) {
    workingPath_ = folder;
}

void FlashClient::SetCallback(FlashClientCallback* callback) {
    callback_.Set(callback);
}

void FlashClient::SetDestPitch(int pitch) {
    destPitch_ = pitch;
    if (FrameHeader* header = view_.load()) {
        StoreField(header->pitch, pitch);
    }
}

void FlashClient::SetCrop(int a, int b, int c, int d) {
    const int32_t values[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        crop_[i] = values[i];
    }
    FrameHeader* header = view_.load();
    if (header == nullptr) {
        return;
    }
    // Written whatever the wait gave; released only when it was taken.
    const plat::WaitResult wait = frameMutex_.Wait(kLockTimeoutMs);
    for (int i = 0; i < 4; ++i) {
        StoreField(header->crop[i], values[i]);
    }
    if (wait == plat::WaitResult::Signaled || wait == plat::WaitResult::Abandoned) {
        frameMutex_.Release();
    }
}

bool FlashClient::Open(const swfbridge::Parameters& parameters) {
    // Opening an open client closes it first: one reader per run.
    if (running_ || reader_ || player_ != 0 || view_.load() != nullptr) {
        Stop();
    }
    running_ = false;

    int32_t width = kDefaultWidth;
    int32_t height = kDefaultHeight;
    for (const auto& [name, value] : parameters) {
        if (EqualsNoCase(name, "width")) {
            width = swfbridge::LeadingNumber(value);
        } else if (EqualsNoCase(name, "height")) {
            height = swfbridge::LeadingNumber(value);
        }
    }
    // The row of the host's frame holds at least one row of the movie, for good.
    const int64_t rowBytes = int64_t{4} * width;
    if (rowBytes > destPitch_ && rowBytes <= std::numeric_limits<int32_t>::max()) {
        destPitch_ = static_cast<int32_t>(rowBytes);
    }
    mappingSize_ = swfbridge::kMappingSize;

    const swfbridge::ObjectNames names = swfbridge::NextObjectNames();
    frameMutex_ = plat::IpcMutex::Create(names.mutexName);
    if (!frameMutex_) {
        return Fail(Format("create sem failed. %d", WindowsError(frameMutex_.error())));
    }
    auto frame = std::make_shared<FrameBuffer>();
    frame->mapping = plat::SharedMapping::Create(names.mappingName, mappingSize_);
    if (!frame->mapping) {
        return Fail(Format("filemapping failed. (%d)", WindowsError(frame->mapping.error())));
    }
    frame->view = frame->mapping.Map();
    if (!frame->view) {
        return Fail(Format("filemapping failed. (%d)", WindowsError(frame->view.error())));
    }
    // A frame that does not fit the mapping fails like a mapping that could
    // not be made: zeroing it would run past the end.
    const int32_t pitch = destPitch_;
    if (!swfbridge::FrameFits(width, height, pitch)) {
        return Fail(
            Format("filemapping failed. (%d)", static_cast<int>(plat::kErrorNotEnoughMemory)));
    }
    auto* header = static_cast<FrameHeader*>(frame->view.data());
    const int32_t crop[4] = {crop_[0], crop_[1], crop_[2], crop_[3]};
    swfbridge::WriteOpenHeader(header, static_cast<uint32_t>(getpid()), width, height, pitch, crop);
    geometry_.Reset(width, height);
    frame_ = frame;
    view_ = header;

    const std::string commandLine = swfbridge::BuildCommandLine(
        workingPath_, {names.mutexName, names.mappingName, mappingSize_, ipcName_}, parameters);

    plat::PipeEnds reply;
    if (const int error = plat::CreatePipe(&reply); error != 0) {
        return Fail(Format("failed to create input pipe. Reason: %d", WindowsError(error)));
    }
    plat::PipeEnds command;
    if (const int error = plat::CreatePipe(&command, plat::PipeWrites::Refuse); error != 0) {
        plat::ClosePipeEnd(&reply.readFd);
        plat::ClosePipeEnd(&reply.writeFd);
        return Fail(Format("failed to create output pipe. Reason: %d", WindowsError(error)));
    }
    {
        std::lock_guard<std::mutex> lock(commandMutex_);
        commandFd_ = command.writeFd;
    }

    std::string libraryFolder = swfbridge::kPlayerLibraryFolder;
    if (!workingPath_.empty()) {
        libraryFolder = workingPath_ + "\\" + libraryFolder;
    }
    plat::SetDllDirectory(libraryFolder);

    plat::LaunchOptions options;
    options.commandLine = commandLine;
    options.workingFolder = workingPath_;
    options.show = plat::ShowCommand::ShowNoActivate;
    options.standardInput = command.readFd;
    options.standardOutput = reply.writeFd;
    const plat::StartResult started = plat::LaunchProcess(options);
    plat::ClosePipeEnd(&command.readFd);
    if (!started) {
        plat::ClosePipeEnd(&reply.readFd);
        plat::ClosePipeEnd(&reply.writeFd);
        char text[64];
        std::snprintf(text, sizeof(text), "! (%d)", WindowsError(started.error));
        return Fail("failed to create process (" + commandLine + ")" + text);
    }
    player_ = started.pid;

    running_ = true;
    reader_ = std::make_shared<swfbridge::ReplyReader>(reply.readFd, reply.writeFd, callback_,
                                                       movieCount_, frame, header);
    if (!reader_->Start()) {
        reader_.reset();
        return Fail({});
    }
    return true;
}

bool FlashClient::OpenUrl(std::string_view url) {
    return Open({{"src", std::string(url)}, {"width", "640"}, {"height", "480"}});
}

bool FlashClient::Fail(const std::string& message) {
    std::fputs(message.c_str(), stdout);
    std::fflush(stdout);
    Stop();
    if (FlashClientCallback* callback = callback_.Get()) {
        callback->OnClosed();
    }
    return false;
}

void FlashClient::Stop() {
    running_ = false;
    // No reply reaches the host once the close has begun.
    std::shared_ptr<swfbridge::ReplyReader> reader = std::move(reader_);
    if (reader) {
        reader->Stop(0);
    }
    WriteCommand("STOP\n");
    if (player_ != 0) {
        if (!plat::WaitForProcessExit(player_, kPlayerExitWaitMs) &&
            plat::TerminateStartedProcess(player_)) {
            // Gone (and reaped) by the time the close returns.
            plat::WaitForProcessExit(player_, kPlayerExitWaitMs);
        }
        player_ = 0;
    }
    // The reader ends before the frame buffer goes; one stuck in a host
    // callback keeps the buffer mapped until it returns.
    if (reader && !reader->Stop(kReaderExitWaitMs)) {
        retired_.push_back(std::move(reader));
    }
    view_ = nullptr;
    frame_.reset();
    frameMutex_.Close();
    std::lock_guard<std::mutex> lock(commandMutex_);
    plat::ClosePipeEnd(&commandFd_);
}

bool FlashClient::Update(int timeoutUs) {
    if (view_.load() == nullptr) {
        return false;
    }
    const uint64_t now = plat::GetTickCount64() / 1000 + 1;
    uint64_t last = g_lastPing.load();
    if (last == 0) {
        g_lastPing.compare_exchange_strong(last, now);
    } else if (now > last + kPingPeriodSeconds && g_lastPing.compare_exchange_strong(last, now)) {
        WriteCommand("PING\n");
    }
    // The outcome does not matter: the host looks at whatever frame is there.
    frameEvent_.Wait(timeoutUs);
    FlashClientCallback* callback = callback_.Get();
    if (callback != nullptr && view_.load() != nullptr) {
        callback->OnNewFrame();
    }
    return view_.load() != nullptr;
}

bool FlashClient::LockImage() {
    if (view_.load() == nullptr) {
        return false;
    }
    switch (frameMutex_.Wait(kLockTimeoutMs)) {
        case plat::WaitResult::Signaled:
            if (FrameHeader* header = view_.load()) {
                geometry_.Hold(*header);
            }
            return true;
        case plat::WaitResult::Abandoned:
            // The player died holding it: the frame may be half drawn. The
            // mutex is left usable and not held.
            frameMutex_.Release();
            return false;
        default:
            return false;
    }
}

bool FlashClient::UnlockImage() {
    geometry_.Release();
    return frameMutex_.Release();
}

void* FlashClient::GetImage() const {
    FrameHeader* header = view_.load();
    return header != nullptr ? swfbridge::PixelsOf(header) : nullptr;
}

int FlashClient::GetWidth() const {
    const FrameHeader* header = view_.load();
    if (header == nullptr) {
        return 0;
    }
    geometry_.Refresh(*header);
    return geometry_.width();
}

int FlashClient::GetHeight() const {
    const FrameHeader* header = view_.load();
    if (header == nullptr) {
        return 0;
    }
    geometry_.Refresh(*header);
    return geometry_.height();
}

int FlashClient::GetDepth() const {
    // The pixel area holds 32-bit pixels whatever the header says.
    return view_.load() != nullptr ? swfbridge::kDepth : 0;
}

int FlashClient::GetPitch() const {
    // Four times the width, not the pitch field: hosts copy rows of this size.
    return 4 * GetWidth();
}

bool FlashClient::WriteCommand(std::string_view line) {
    std::lock_guard<std::mutex> lock(commandMutex_);
    return commandFd_ >= 0 && plat::WritePipe(commandFd_, line.data(), line.size());
}
