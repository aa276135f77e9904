// The plug-in's recorder: appends transport-stream bytes to a file without
// making the producing thread wait for the disk. The producer copies each
// chunk into a 470,000-byte block (2,500 packets) taken from a pool; full
// blocks wait in a queue; the recorder's own worker thread (CWorkerThread)
// writes queued blocks to the end of the file and gives them back to the
// pool.
//
// Threads: Write runs on the producer's thread, Run on the writer. The queue
// lock guards only the queue and the pool's own lock its lists. The block
// being filled belongs to the producer; Write and the writer's hand-over of
// that block at stop are serialised by a busy flag.
//
// Stopping writes, in order, every queued block and then the block being
// filled, so the file holds every chunk taken. While no writer runs (before
// a start, after a stop, or when the file could not be created) the queue
// keeps at most 100 blocks; chunks that would need more are refused with 0.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/codepage.h"
#include "platform/critical_section.h"
#include "platform/file_handle.h"
#include "tunerinput/worker_thread.h"

inline constexpr uint32_t kRecordBlockBytes = 2'500 * 188;  // 470,000

// One block: bytes filled, and its own data area of kRecordBlockBytes.
struct RecordBlock {
    uint32_t used = 0;
    std::unique_ptr<uint8_t[]> data;

    // Copies n bytes after the used ones; 0 (nothing taken) when they do not
    // fit. Inline: the producer calls it once per packet.
    uint32_t Append(const uint8_t* bytes, uint32_t n) {
        if (n > kRecordBlockBytes - used) {
            return 0;
        }
        std::memcpy(data.get() + used, bytes, n);
        used += n;
        return n;
    }
};

// Blocks handed out and taken back; blocks are allocated a pool step (100)
// at a time and freed only with the pool.
class CRecordBlockPool {
public:
    explicit CRecordBlockPool(uint32_t growth = 100);
    ~CRecordBlockPool();
    CRecordBlockPool(const CRecordBlockPool&) = delete;
    CRecordBlockPool& operator=(const CRecordBlockPool&) = delete;

    // A block from the free list, after allocating a new step when it is
    // empty. Null when no memory could be had.
    RecordBlock* Acquire();
    // Takes a block back (null is ignored).
    void Release(RecordBlock* block);

    // Arrays of blocks allocated so far.
    size_t GetArrayCount() const;

private:
    std::vector<RecordBlock*> m_busy;
    std::vector<RecordBlock*> m_free;
    std::vector<std::unique_ptr<RecordBlock[]>> m_arrays;
    mutable plat::CriticalSection m_Lock;
    uint32_t m_growth;
};

class CRecordThread : public CWorkerThread {
public:
    static constexpr uint32_t kPollIntervalMs = 10;
    // Blocks the queue keeps while no writer runs: one pool step.
    static constexpr size_t kIdleQueueLimit = 100;

    CRecordThread();
    // Deletes the pool and every block; does not stop the writer (owners
    // stop it first).
    ~CRecordThread() override;

    // The record file, a Windows-form or Linux path. Set before a start.
    void SetPath(plat::WStringView path);

    // Appends a chunk; returns n, or 0 when it was not taken (longer than a
    // block, the idle queue is full, or no memory).
    uint32_t Write(const uint8_t* bytes, uint32_t n);

    // Starts the writer, which creates the record file anew.
    bool StartRecord() { return Start(); }
    // Asks the writer to empty the queue and end, waiting up to `timeoutMs`.
    bool StopRecord(uint32_t timeoutMs) { return Stop(timeoutMs); }
    bool IsRecording() const { return IsAlive(); }
    // While the writer runs: the bytes of its last file write. Otherwise the
    // length of the record file (0 when it cannot be opened).
    uint32_t GetRecordLength() const;

    // Full blocks waiting for the writer.
    size_t GetQueueLength() const;
    const CRecordBlockPool& GetPool() const { return *m_pPool; }

protected:
    uint32_t Run() override;

private:
    void WriteBlock(plat::fs::FileHandle file, RecordBlock* block);
    // Blocks still queued and then the block being filled, taken in one go.
    std::vector<RecordBlock*> TakeUnwritten();

    plat::WString m_path;
    std::atomic<uint32_t> m_lastWritten{0};
    std::unique_ptr<CRecordBlockPool> m_pPool;
    std::deque<RecordBlock*> m_queue;
    mutable plat::CriticalSection m_QueueLock;
    RecordBlock* m_pCurrent = nullptr;
    // Held by Write and by the writer's hand-over of the current block: a
    // flag taken and cleared once per chunk, so the producer's path never
    // enters the kernel.
    std::atomic_flag m_CurrentBusy;
};
