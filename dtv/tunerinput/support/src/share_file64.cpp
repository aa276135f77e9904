// The file ring: the ring algorithm with each copy replaced by file access.
#include "tunerinput/share_file64.h"

#include <algorithm>
#include <cstdint>

#include "platform/debug_output.h"
#include "ring_algorithm.h"
#include "seek_report.h"

namespace fs = plat::fs;

// The store over the object's header and its file.
class ShareFileStore {
public:
    using Pos = uint64_t;

    explicit ShareFileStore(CShareFile64& ring) : ring_(ring) {}

    // With no open file, RingWrite and RingRead return 0 and leave the positions alone, as after a
    // failed Open or after Close.
    bool Ready() const { return ring_.m_file != fs::kInvalidFileHandle; }
    Pos Capacity() const { return ring_.m_capacity; }
    Pos ReadPos() const { return ring_.m_readPos; }
    Pos WritePos() const { return ring_.m_writePos; }
    bool Full() const { return ring_.m_full != 0; }
    // Positions live only in the object's fields; the file holds just the ring's bytes.
    void Commit(Pos readPos, Pos writePos, bool full) {
        ring_.m_readPos = readPos;
        ring_.m_writePos = writePos;
        ring_.m_full = full ? 1 : 0;
    }

    bool CopyIn(Pos offset, const uint8_t* src, Pos n) {
        // A write position sitting at the capacity leaves room 0, so the first part of a wrapped
        // copy has length 0 and must succeed without touching the file.
        if (n == 0) {
            return true;
        }
        if (!SeekTo(offset)) {
            return false;
        }
        const auto written = fs::WriteFileHandle(ring_.m_file, src, static_cast<size_t>(n));
        // Records how much the last write call reported, 0 when it failed; it is set even when the
        // copy is then judged short.
        ring_.m_lastWritten = static_cast<uint32_t>(written.value_or(0));
        // A short or failed write returns false, so the ring commits no new positions, though any
        // bytes the call did write stay in the file.
        return written == n;
    }

    bool CopyOut(Pos offset, uint8_t* dst, Pos n) {
        if (n == 0) {
            return true;
        }
        if (!SeekTo(offset)) {
            return false;
        }
        const auto got = fs::ReadFileHandle(ring_.m_file, dst, static_cast<size_t>(n));
        // Only a failed read call fails the copy; a short read is padded below.
        if (!got) {
            return false;
        }
        ring_.m_lastRead = static_cast<uint32_t>(*got);
        // The file is created empty: ring bytes past its end were never
        // written, and read as zeros.
        std::fill(dst + *got, dst + n, uint8_t{0});
        return true;
    }

private:
    bool SeekTo(Pos offset) {
        // Offsets past INT64_MAX are refused before the signed cast, and a failed seek returns
        // UINT64_MAX, which no accepted offset equals, so either one makes the copy fail.
        return offset <= static_cast<Pos>(INT64_MAX) &&
               CShareFile64::SeekFile(ring_.m_file, static_cast<int64_t>(offset),
                                      fs::SeekOrigin::Begin) == offset;
    }

    CShareFile64& ring_;
};

CShareFile64::CShareFile64() = default;

CShareFile64::~CShareFile64() {
    Close();
}

void CShareFile64::SetLock(std::unique_ptr<plat::CriticalSection> lock) {
    m_pLock = std::move(lock);
}

// Positions and the full flag are taken from the settings before the file is opened, so they stay
// set even when opening fails.
bool CShareFile64::Open(const ShareFileSettings& settings) {
    plat::CriticalSectionLock lock(m_pLock.get());
    m_capacity = settings.capacity;
    m_readPos = settings.readPos;
    m_writePos = settings.writePos;
    m_fileName = settings.fileName;
    m_full = settings.full;
    // Reopening closes the handle from an earlier Open before the new file replaces it.
    if (m_file != fs::kInvalidFileHandle) {
        fs::CloseFileHandle(m_file);
    }
    fs::FileOpenOptions options;
    options.access = fs::FileAccess::ReadWrite;
    options.creation = fs::FileCreation::CreateAlways;
    options.shareMode = fs::kShareRead | fs::kShareWrite;
    options.writeThrough = true;
    m_file = fs::OpenFileHandle(plat::WStringView(m_fileName), options);
    if (m_file == fs::kInvalidFileHandle) {
        plat::OutputDebugString("CShareFile64 CreateFile fail!\r\n");
        return false;
    }
    return true;
}

void CShareFile64::Close() {
    // The lock is moved out of the object and destroyed when Close returns, so later calls find
    // m_pLock empty until SetLock supplies a new one.
    std::unique_ptr<plat::CriticalSection> lock = std::move(m_pLock);
    if (lock) {
        lock->Enter();
    }
    if (m_file != fs::kInvalidFileHandle) {
        fs::CloseFileHandle(m_file);
        m_file = fs::kInvalidFileHandle;
    }
    if (lock) {
        lock->Leave();
    }
}

uint32_t CShareFile64::Write(const uint8_t* src, uint32_t n) {
    plat::CriticalSectionLock lock(m_pLock.get());
    if (!lock.IsHeld()) {
        return 0;
    }
    ShareFileStore store(*this);
    // m_bRunOnce is passed by reference: RingWrite sets it once a write wraps past the end, and it
    // then shapes SeekPercent until Reset.
    return tunerinput_detail::RingWrite(store, m_bRunOnce, src, n);
}

uint32_t CShareFile64::Read(uint8_t* dst, uint32_t n) {
    plat::CriticalSectionLock lock(m_pLock.get());
    if (!lock.IsHeld()) {
        return 0;
    }
    ShareFileStore store(*this);
    return tunerinput_detail::RingRead(store, dst, n);
}

bool CShareFile64::SeekPercent(uint32_t percent) {
    plat::CriticalSectionLock lock(m_pLock.get());
    if (!lock.IsHeld()) {
        return false;
    }
    ShareFileStore store(*this);
    tunerinput_detail::RingSeekPercent(store, m_bRunOnce, percent);
    // The report reads the state after the seek, with the read position already rounded down to a
    // multiple of 188 bytes.
    tunerinput_detail::ReportSeek(tunerinput_detail::RingStateOf(store, m_bRunOnce), percent);
    return true;
}

void CShareFile64::Reset() {
    plat::CriticalSectionLock lock(m_pLock.get());
    if (!lock.IsHeld()) {
        return;
    }
    ShareFileStore store(*this);
    // Only the positions and the wrap flag are cleared; the file's bytes are left as written.
    tunerinput_detail::RingReset(store, m_bRunOnce);
}

RingState CShareFile64::GetState() const {
    plat::CriticalSectionLock lock(m_pLock.get());
    return RingState{m_capacity, m_readPos, m_writePos, m_full != 0, m_bRunOnce};
}

uint64_t CShareFile64::SeekFile(fs::FileHandle file, int64_t offset, fs::SeekOrigin origin) {
    return fs::SeekFileHandle(file, offset, origin).value_or(UINT64_MAX);
}
