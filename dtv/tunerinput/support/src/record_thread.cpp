// The recorder: the producer's Write, the writer's loop and the file length.
#include <thread>
#include <utility>

#include "platform/clock.h"
#include "tunerinput/record_thread.h"

namespace fs = plat::fs;

namespace {

// Closes the record file however the writer leaves Run, a terminate
// unwinding it included.
class FileCloser {
public:
    explicit FileCloser(fs::FileHandle file) : file_(file) {}
    ~FileCloser() { fs::CloseFileHandle(file_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    fs::FileHandle file_;
};

// Holds the busy flag of the block being filled for a scope. The other side
// (the writer's hand-over at stop) holds it only to swap a pointer and a
// queue, so waiting is a yield, never a sleep.
class BusyHold {
public:
    explicit BusyHold(std::atomic_flag& flag) : flag_(flag) {
        while (flag_.test_and_set(std::memory_order_acquire)) {
            std::this_thread::yield();
        }
    }
    ~BusyHold() { flag_.clear(std::memory_order_release); }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

private:
    std::atomic_flag& flag_;
};

}  // namespace

CRecordThread::CRecordThread() : m_pPool(std::make_unique<CRecordBlockPool>(100)) {}

CRecordThread::~CRecordThread() = default;

void CRecordThread::SetPath(plat::WStringView path) {
    m_path = plat::WString(path);
}

uint32_t CRecordThread::Write(const uint8_t* bytes, uint32_t n) {
    if (n > kRecordBlockBytes) {
        return 0;  // no block can take it
    }
    BusyHold hold(m_CurrentBusy);
    if (m_pCurrent == nullptr) {
        m_pCurrent = m_pPool->Acquire();
        if (m_pCurrent == nullptr) {
            return 0;
        }
        m_pCurrent->used = 0;
    }
    if (m_pCurrent->Append(bytes, n) == n) {
        return n;
    }
    {
        plat::CriticalSectionLock queue(&m_QueueLock);
        // Without a writer nothing empties the queue.
        if (!IsAlive() && m_queue.size() >= kIdleQueueLimit) {
            return 0;
        }
        m_queue.push_back(m_pCurrent);
    }
    m_pCurrent = m_pPool->Acquire();
    if (m_pCurrent == nullptr) {
        return 0;
    }
    m_pCurrent->used = 0;
    return m_pCurrent->Append(bytes, n);
}

uint32_t CRecordThread::Run() {
    fs::FileOpenOptions options;
    options.access = fs::FileAccess::ReadWrite;
    options.creation = fs::FileCreation::CreateAlways;
    options.shareMode = fs::kShareRead | fs::kShareWrite;
    options.writeThrough = true;
    const fs::FileHandle file = fs::OpenFileHandle(plat::WStringView(m_path), options);
    if (file == fs::kInvalidFileHandle) {
        return 0;
    }
    FileCloser closer(file);
    while (m_bRun) {
        RecordBlock* block = nullptr;
        {
            plat::CriticalSectionLock queue(&m_QueueLock);
            if (!m_queue.empty()) {
                block = m_queue.front();
                m_queue.pop_front();
            }
        }
        if (block == nullptr) {
            plat::Sleep(kPollIntervalMs);
            continue;
        }
        WriteBlock(file, block);
        m_pPool->Release(block);
    }
    for (RecordBlock* block : TakeUnwritten()) {
        WriteBlock(file, block);
        m_pPool->Release(block);
    }
    return 0;
}

std::vector<RecordBlock*> CRecordThread::TakeUnwritten() {
    // Holding the producer's flag keeps its chunks out while the queue and
    // the block being filled change hands, so the file keeps their order.
    BusyHold hold(m_CurrentBusy);
    std::vector<RecordBlock*> blocks;
    {
        plat::CriticalSectionLock queue(&m_QueueLock);
        blocks.assign(m_queue.begin(), m_queue.end());
        m_queue.clear();
    }
    if (m_pCurrent != nullptr) {
        blocks.push_back(std::exchange(m_pCurrent, nullptr));
    }
    return blocks;
}

void CRecordThread::WriteBlock(fs::FileHandle file, RecordBlock* block) {
    fs::SeekFileHandle(file, 0, fs::SeekOrigin::End);
    const auto written = fs::WriteFileHandle(file, block->data.get(), block->used);
    m_lastWritten = static_cast<uint32_t>(written.value_or(0));
}

uint32_t CRecordThread::GetRecordLength() const {
    if (IsAlive()) {
        return m_lastWritten;
    }
    const fs::FileHandle file = fs::OpenFileHandle(
        plat::WStringView(m_path),
        {fs::FileAccess::Read, fs::FileCreation::OpenExisting, fs::kShareRead | fs::kShareWrite});
    if (file == fs::kInvalidFileHandle) {
        return 0;
    }
    const uint64_t size = fs::GetFileHandleSize(file).value_or(0);
    fs::CloseFileHandle(file);
    return static_cast<uint32_t>(size);
}

size_t CRecordThread::GetQueueLength() const {
    plat::CriticalSectionLock queue(&m_QueueLock);
    return m_queue.size();
}
