// One Flash view of the host: the player process, its frame buffer, the
// command pipe and the reply reader (see swfbridge.h for the threading
// contract with the host).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "callback_slot.h"
#include "commands.h"
#include "frame_event.h"
#include "frame_geometry.h"
#include "frame_header.h"
#include "platform/ipc_mutex.h"
#include "platform/process.h"
#include "platform/shared_mapping.h"
#include "reply_reader.h"
#include "swfbridge/swfbridge.h"

class FlashClient {
public:
    explicit FlashClient(int destPitch);
    virtual ~FlashClient();
    FlashClient(const FlashClient&) = delete;
    FlashClient& operator=(const FlashClient&) = delete;

    void SetWorkingPath(std::string_view folder);
    void SetCallback(FlashClientCallback* callback);
    void SetDestPitch(int pitch);
    void SetCrop(int a, int b, int c, int d);

    bool Open(const swfbridge::Parameters& parameters);
    // Opens a movie by its address alone, at 640 x 480.
    bool OpenUrl(std::string_view url);
    void Stop();

    bool Update(int timeoutUs);
    bool LockImage();
    bool UnlockImage();
    void* GetImage() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetDepth() const;
    int GetPitch() const;

    // Writes one command line in one write; false when no player runs, the
    // pipe broke, or the player has left it full (the host never blocks on a
    // player that stopped reading).
    bool WriteCommand(std::string_view line);

    const std::string& ipcName() const { return ipcName_; }

private:
    // The mapping and its view, shared with the reply reader so that the
    // header outlives every reply that may write into it.
    struct FrameBuffer {
        plat::SharedMapping mapping;
        plat::MappedView view;
    };

    // Prints `message` (no line end) on standard output, stops, tells the
    // host through OnClosed and returns false.
    bool Fail(const std::string& message);

    std::string ipcName_;
    swfbridge::FlashFrameEvent frameEvent_;
    std::atomic<swfbridge::FrameHeader*> view_{nullptr};
    mutable swfbridge::FrameGeometry geometry_;
    std::shared_ptr<FrameBuffer> frame_;
    std::atomic<int32_t> destPitch_{2560};
    std::string workingPath_;
    std::atomic<int32_t> crop_[4] = {0, 0, 0, 0};
    std::atomic<int32_t> movieCount_{0};
    plat::ProcessId player_ = 0;
    plat::IpcMutex frameMutex_;
    std::mutex commandMutex_;
    int commandFd_ = -1;
    std::shared_ptr<swfbridge::ReplyReader> reader_;
    // Readers that did not end within the close's wait (stuck in a host
    // callback): the destructor waits for them.
    std::vector<std::shared_ptr<swfbridge::ReplyReader>> retired_;
    swfbridge::CallbackSlot callback_;
    std::atomic<bool> running_{false};
    uint32_t mappingSize_ = 0;
};
