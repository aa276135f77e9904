/*
 * Frames bus messages on a stream socket. Each frame is a header of five 32-bit words in host byte
 * order (magic, kind, status, name length, block size), followed by the name bytes and then the
 * block bytes. WriteFrame gathers the three parts into sendmsg calls. FrameReader reads them back
 * through a buffer and rejects a header whose magic, kind or lengths fall outside the limits both
 * sides share.
 */
#include "bus_wire.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "block_allocator.h"

namespace {

constexpr uint32_t kMagic = 0x31425856;  // "VXB1"
constexpr uint32_t kMaxName = 259;

bool WriteAll(int fd, iovec* parts, int count) {
    while (count > 0) {
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<size_t>(count);
        ssize_t n = sendmsg(fd, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        // Drops the parts a partial send finished and moves into the part it stopped in. With
        // parts of 20, 5 and 100 bytes and 30 bytes sent, the first two are skipped and the third
        // resumes 5 bytes in.
        while (count > 0 && static_cast<size_t>(n) >= parts->iov_len) {
            n -= static_cast<ssize_t>(parts->iov_len);
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<uint8_t*>(parts->iov_base) + n;
            parts->iov_len -= static_cast<size_t>(n);
        }
    }
    return true;
}

}  // namespace

bool WriteFrame(int fd, const Frame& frame, const void* block, uint32_t blockSize) {
    // Without a separate block, the frame's own block bytes are sent.
    if (block == nullptr) {
        block = frame.block.data();
        blockSize = static_cast<uint32_t>(frame.block.size());
    }
    if (frame.name.size() > kMaxName || blockSize > BlockAllocator::kMaxBlockBytes) {
        return false;
    }
    uint32_t head[5] = {kMagic, static_cast<uint32_t>(frame.kind),
                        static_cast<uint32_t>(frame.status),
                        static_cast<uint32_t>(frame.name.size()), blockSize};
    iovec parts[3] = {{head, sizeof head},
                      {const_cast<char*>(frame.name.data()), frame.name.size()},
                      {const_cast<void*>(block), blockSize}};
    return WriteAll(fd, parts, 3);
}

bool FrameReader::Take(void* target, size_t size) {
    auto* bytes = static_cast<uint8_t*>(target);
    while (size > 0) {
        // Only an empty buffer leads to a recv, so bytes already buffered are used first.
        if (m_start == m_end) {
            m_start = m_end = 0;
            // A large remainder goes straight to its place.
            const bool direct = size >= kBufferBytes;
            uint8_t* into = direct ? bytes : m_buffer.get();
            const size_t room = direct ? size : kBufferBytes;
            const ssize_t n = recv(m_fd, into, room, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            if (direct) {
                bytes += n;
                size -= static_cast<size_t>(n);
                continue;
            }
            m_end = static_cast<size_t>(n);
        }
        const size_t part = std::min(size, m_end - m_start);
        std::memcpy(bytes, m_buffer.get() + m_start, part);
        m_start += part;
        bytes += part;
        size -= part;
    }
    return true;
}

bool FrameReader::Read(Frame* frame) {
    uint32_t head[5];
    // Kinds outside 1 to 4 and lengths over the limits fail before any resize, so a bad header
    // cannot force a huge allocation.
    if (!Take(head, sizeof head) || head[0] != kMagic || head[1] < 1 || head[1] > 4 ||
        head[3] > kMaxName || head[4] > BlockAllocator::kMaxBlockBytes) {
        return false;
    }
    frame->kind = static_cast<FrameKind>(head[1]);
    frame->status = static_cast<int32_t>(head[2]);
    frame->name.resize(head[3]);
    frame->block.resize(head[4]);
    return Take(frame->name.data(), frame->name.size()) &&
           Take(frame->block.data(), frame->block.size());
}
