/*
 * Runs one detached thread per reader. The thread waits for a host callback, then for bytes on the
 * reply pipe, reads them into its own buffer and passes each complete line through ParseReply and
 * DispatchReply. Stop sets the shared stop flag and signals both the eventfd and the callback
 * slot, so whichever wait the thread is in returns. It then waits on the ended event, which Run
 * sets last. The thread holds a shared_ptr to its reader, so the pipe ends and keepAlive stay
 * valid until Run returns.
 */
#include "reply_reader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/pipe.h"
#include "reply_dispatch.h"
#include "reply_parser.h"

namespace swfbridge {
namespace {

// After a failed read (the pipe broke) the reader tries again this much later.
constexpr int kRetryMs = 10;

}  // namespace

ReplyReader::ReplyReader(int readFd, int writeFd, CallbackSlot& callback,
                         std::atomic<int32_t>& movieCount, std::shared_ptr<void> keepAlive,
                         FrameHeader* header)
    : readFd_(readFd),
      writeFd_(writeFd),
      callback_(callback),
      movieCount_(movieCount),
      keepAlive_(std::move(keepAlive)),
      header_(header) {
    // A failure leaves -1, and Start then refuses to run a thread that could not be woken.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ReplyReader::~ReplyReader() {
    plat::ClosePipeEnd(&readFd_);
    plat::ClosePipeEnd(&writeFd_);
    plat::ClosePipeEnd(&wakeFd_);
}

bool ReplyReader::Start() {
    if (wakeFd_ < 0) {
        return false;
    }
    try {
        // Capturing shared_from_this requires the reader to be owned by a shared_ptr before Start
        // is called.
        std::thread thread([self = shared_from_this()] { self->Run(); });
        thread_ = thread.get_id();
        thread.detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool ReplyReader::Stop(uint32_t waitMs) {
    stop_ = true;
    const uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof(one));
    callback_.Wake();
    // On the reader's own thread, ended_ can only be set after this call returns, so waiting here
    // would last the whole timeout.
    if (std::this_thread::get_id() == thread_.load()) {
        return false;
    }
    return ended_.Wait(waitMs);
}

bool ReplyReader::WaitForBytes() {
    pollfd fds[2] = {{readFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    // Readiness of the eventfd alone counts as no bytes. HUP and ERR count as bytes, so the read
    // that follows meets the broken pipe.
    return !stop_ && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void ReplyReader::Run() {
    while (!stop_) {
        if (callback_.WaitFor(stop_) == nullptr || !WaitForBytes()) {
            continue;  // stopped, or woken for nothing
        }
        const std::span<char> space = buffer_.FreeSpace();
        const ssize_t count = plat::ReadPipe(readFd_, space.data(), space.size());
        if (stop_) {
            break;
        }
        if (count <= 0) {
            pollfd wake{wakeFd_, POLLIN, 0};
            // Waits up to kRetryMs, cut short by a Stop's eventfd write, so a broken pipe is not
            // read again in a tight loop.
            poll(&wake, 1, kRetryMs);
            continue;
        }
        // A false return from the line handler ends delivery of the remaining lines from this
        // read.
        buffer_.Commit(static_cast<size_t>(count), [&](std::string_view line) {
            if (stop_) {
                return false;
            }
            const std::optional<Reply> reply = ParseReply(line);
            // A callback cleared while open (outside the contract) hears nothing.
            FlashClientCallback* callback = callback_.Get();
            if (reply && callback != nullptr) {
                DispatchReply(*reply, *callback, movieCount_, header_);
            }
            return !stop_.load();
        });
    }
    ended_.Set();
}

}  // namespace swfbridge
