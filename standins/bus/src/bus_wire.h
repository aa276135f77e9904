// Frames between the stand-in buses of two processes, over a stream
// socket: a head of five 32-bit values (magic, kind, status, name length,
// block length), the receiver's name and the block's bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class FrameKind : uint32_t {
    Send = 1,       // name: receiver; block: the request
    Post = 2,       // name: receiver; block: the message
    SendReply = 3,  // status: 0 delivered; block: the reply (may be empty)
    PostAck = 4,    // status: 0 accepted
};

struct Frame {
    FrameKind kind = FrameKind::Send;
    int32_t status = 0;
    std::string name;
    std::vector<uint8_t> block;
};

// Whole frames or false (a broken connection or a malformed frame).
bool WriteFrame(int fd, const Frame& frame, const void* block = nullptr, uint32_t blockSize = 0);

// Reads the frames of one connection, taking whatever the socket holds at
// once so that a small frame costs one read.
class FrameReader {
public:
    explicit FrameReader(int fd) : m_fd(fd) {}
    bool Read(Frame* frame);

private:
    bool Take(void* target, size_t size);

    static constexpr size_t kBufferBytes = 16 * 1024;

    int m_fd;
    std::unique_ptr<uint8_t[]> m_buffer{new uint8_t[kBufferBytes]};
    size_t m_start = 0;
    size_t m_end = 0;
};
