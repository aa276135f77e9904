// CShareFile64: the ring of CShareBuffer (block_ring.h) kept in a file on
// disk, with 64-bit sizes and positions; by default "C:\time.kqz" of
// 19,251,200 bytes (102,400 packets). The header stays in the object; file
// offsets are ring offsets. A seek reports the new position on the
// debug-output channel, as CShareBuffer64's does. Nothing in the plug-in's
// streaming path uses it.
//
// Open creates the file anew (emptied) through the platform's file API,
// write-through, with the path through the drive table. When it cannot be
// created, "CShareFile64 CreateFile fail!\r\n" goes to the debug-output
// channel and every later read and write returns 0 and leaves the positions
// alone. Ring bytes never written read as zeros.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/codepage.h"
#include "platform/critical_section.h"
#include "platform/file_handle.h"
#include "tunerinput/ring_state.h"

inline constexpr uint64_t kShareFileDefaultCapacity = 102'400 * 188;  // 19,251,200
inline constexpr char16_t kShareFileDefaultName[] = u"C:\\time.kqz";

// What Open copies into the ring.
struct ShareFileSettings {
    uint64_t capacity = kShareFileDefaultCapacity;
    uint64_t readPos = 0;
    uint64_t writePos = 0;
    plat::WString fileName = kShareFileDefaultName;
    uint32_t full = 0;
};

class CShareFile64 {
public:
    CShareFile64();
    ~CShareFile64();  // closes what Close would
    CShareFile64(const CShareFile64&) = delete;
    CShareFile64& operator=(const CShareFile64&) = delete;

    void SetLock(std::unique_ptr<plat::CriticalSection> lock);

    // Copies the settings and creates the ring file; false when it could not
    // be created.
    bool Open(const ShareFileSettings& settings);
    // Deletes the lock and closes the file.
    void Close();

    uint32_t Write(const uint8_t* src, uint32_t n);
    uint32_t Read(uint8_t* dst, uint32_t n);
    bool SeekPercent(uint32_t percent);
    void Reset();

    RingState GetState() const;

    // Moves a file's position; the new position, or UINT64_MAX on failure.
    static uint64_t SeekFile(plat::fs::FileHandle file, int64_t offset,
                             plat::fs::SeekOrigin origin);

private:
    friend class ShareFileStore;

    std::unique_ptr<plat::CriticalSection> m_pLock;
    bool m_bRunOnce = false;
    uint64_t m_capacity = kShareFileDefaultCapacity;
    uint64_t m_readPos = 0;
    uint64_t m_writePos = 0;
    plat::WString m_fileName = kShareFileDefaultName;
    uint32_t m_full = 0;
    plat::fs::FileHandle m_file = plat::fs::kInvalidFileHandle;
    uint32_t m_lastWritten = 0;  // bytes of the last file write
    uint32_t m_lastRead = 0;     // bytes of the last file read
};
