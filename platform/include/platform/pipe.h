// Anonymous pipes: a one-way byte channel between a program and one it
// starts (its standard input or output, handed over through LaunchOptions).
//
// Both ends are closed on exec: a started program gets only the ends it is
// given as standard handles. Writing to a pipe whose reader has gone fails
// with EPIPE instead of ending the process with SIGPIPE.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace plat {

struct PipeEnds {
    int readFd = -1;
    int writeFd = -1;
};

// How writes on the write end behave when the pipe is full.
enum class PipeWrites {
    Wait,    // block until the reader makes room
    Refuse,  // fail at once with EAGAIN (a write of up to PIPE_BUF bytes is
             // then all or nothing)
};

// 0, or the errno of the failure. `writes` concerns only this side's write
// end, not what a started program makes of the read end.
int CreatePipe(PipeEnds* ends, PipeWrites writes = PipeWrites::Wait);

// Writes all `size` bytes. A write of at most PIPE_BUF bytes (4096) is never
// mixed with another writer's bytes. False with *error set when the pipe
// broke, was full (PipeWrites::Refuse) or the write failed.
bool WritePipe(int fd, const void* data, size_t size, int* error = nullptr);

// Reads what is there, blocking until at least one byte came: the byte
// count, 0 at the end of the stream (no writer left), -1 with errno set.
ssize_t ReadPipe(int fd, void* buffer, size_t size);

// Closes `*fd` when it is open and marks it closed.
void ClosePipeEnd(int* fd);

}  // namespace plat
